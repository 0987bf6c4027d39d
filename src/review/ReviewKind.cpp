/*
 * Maps a user to a review level and a level to the project columns it uses. ListModeCondition
 * turns a list mode into an SQL fragment on the level's pass flag, and ListModeLabel gives the
 * mode's caption. PassFlagFromSb reduces a state's sb value to a pass flag.
 */
#include "review/ReviewKind.h"

#include "core/Helpers.h"

namespace kv {

namespace {
const QString kCentralOffice = QStringLiteral("411001X");
const QString kAdministrator = QStringLiteral("admin");
} // namespace

// A unit that is not an office gets None. An office whose trimmed, upper-cased code differs from
// kCentralOffice gets Provincial. At kCentralOffice, only a user named exactly "admin"
// (case-sensitive) gets CentralFinal; everyone else gets CentralExpert.
ReviewKind ReviewKindFor(const QString &unitCode, const QString &userName)
{
    if (!IsXUnit(unitCode))
        return ReviewKind::None;
    if (unitCode.trimmed().toUpper() != kCentralOffice)
        return ReviewKind::Provincial;
    return userName == kAdministrator ? ReviewKind::CentralFinal : ReviewKind::CentralExpert;
}

// The tables are built once and returned by reference. Their entries follow the struct order:
// state, reason, pass flag, shown amounts, written amounts, labels, template. Both central levels
// show ZJHDJF and ZYZZHDJF but each writes only one of them. None gets an all-empty entry.
const ReviewColumns &ColumnsOf(ReviewKind kind)
{
    static const ReviewColumns provincial{
        QStringLiteral("SJZJSHZT"),
        QStringLiteral("SJZJSHLY"),
        QStringLiteral("SFZC"),
        {QStringLiteral("SJHDZYJF"), QStringLiteral("SJHDSJJF"), QStringLiteral("SJHDQTJF")},
        {QStringLiteral("SJHDZYJF"), QStringLiteral("SJHDSJJF"), QStringLiteral("SJHDQTJF")},
        {QStringLiteral("省级核定中央经费"), QStringLiteral("省级核定省级经费"), QStringLiteral("省级核定其他经费")},
        QStringLiteral("省级专家审核列表.cll")};
    static const ReviewColumns centralExpert{QStringLiteral("ZYZJSHZT"),
                                             QStringLiteral("ZYZJSHYJ"),
                                             QStringLiteral("ZYZJSFZC"),
                                             {QStringLiteral("ZJHDJF"), QStringLiteral("ZYZZHDJF")},
                                             {QStringLiteral("ZJHDJF")},
                                             {QStringLiteral("专家审定经费"), QStringLiteral("中央最终核定经费")},
                                             QStringLiteral("中央专家审核列表.cll")};
    static const ReviewColumns centralFinal{QStringLiteral("ZYZZSHZT"),
                                            QStringLiteral("ZYZZSHYJ"),
                                            QStringLiteral("ZYSFZC"),
                                            {QStringLiteral("ZJHDJF"), QStringLiteral("ZYZZHDJF")},
                                            {QStringLiteral("ZYZZHDJF")},
                                            {QStringLiteral("专家审定经费"), QStringLiteral("中央最终核定经费")},
                                            QStringLiteral("中央最终审核列表.cll")};
    static const ReviewColumns none{};
    switch (kind) {
    case ReviewKind::Provincial:
        return provincial;
    case ReviewKind::CentralExpert:
        return centralExpert;
    case ReviewKind::CentralFinal:
        return centralFinal;
    case ReviewKind::None:
        break;
    }
    return none;
}

// The fragment begins with " and " because it is appended to an existing where clause. For
// example, Provincial with Passed gives " and a.SFZC='1'", and Unreviewed matches a null or empty
// flag. None returns "" for every mode.
QString ListModeCondition(ReviewKind kind, ReviewListMode mode)
{
    const QString flag = QStringLiteral("a.") + ColumnsOf(kind).passFlag;
    if (kind == ReviewKind::None)
        return {};
    switch (mode) {
    case ReviewListMode::All:
        return {};
    case ReviewListMode::Unreviewed:
        return QStringLiteral(" and (") + flag + QStringLiteral(" is null or ") + flag + QStringLiteral("='')");
    case ReviewListMode::Passed:
        return QStringLiteral(" and ") + flag + QStringLiteral("='1'");
    case ReviewListMode::Rejected:
        return QStringLiteral(" and ") + flag + QStringLiteral("='0'");
    }
    return {};
}

QString ListModeLabel(ReviewListMode mode)
{
    switch (mode) {
    case ReviewListMode::All:
        return QStringLiteral("全部项目");
    case ReviewListMode::Unreviewed:
        return QStringLiteral("未审核项目");
    case ReviewListMode::Passed:
        return QStringLiteral("已审核通过项目");
    case ReviewListMode::Rejected:
        return QStringLiteral("未审核通过项目");
    }
    return {};
}

// Only "1" or "0" after trimming is kept: " 1 " gives "1", while "2" or "" gives "".
QString PassFlagFromSb(const QString &sb)
{
    const QString flag = sb.trimmed();
    return flag == QLatin1String("1") || flag == QLatin1String("0") ? flag : QString();
}

} // namespace kv
