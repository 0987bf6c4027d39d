#pragma once
// What the review window shows of the current project: its figures, the survey item it rescues and what was
// approved for that item before, its work content and the unit's application reason.
#include "review/ReviewKind.h"

#include <QString>
#include <optional>

namespace kv {

class Workbook;

inline const QString ReviewDetailTemplate = QStringLiteral("审核查询结果显示表.cll");

struct ProjectKey
{
    QString unitCode;
    QString qjbh;
    QString xmls;
};

// ",卷均金额:" + yuan per volume with two decimals + "元"; empty when the quantity is 0 (nothing to divide by).
QString AmountPerVolumeText(double amountInTenThousands, qint64 quantity);

// Opens the detail template and fills it for the project; false with a text for the user.
bool FillReviewDetail(Workbook &workbook, ReviewKind kind, const ProjectKey &project, const QString &year,
                      QString *error = nullptr);

// The project's rescue work content, or "没有抢救工作内容".
QString ProjectWorkContent(const ProjectKey &project, const QString &year);
// The unit's application reason (notes of its reason record), or "".
QString UnitApplicationReason(const QString &unitCode, const QString &year);

} // namespace kv
