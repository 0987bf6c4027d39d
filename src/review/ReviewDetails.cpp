/*
 * Builds the review detail sheet and the texts shown beside it for one project. FillReviewDetail
 * opens the template and reads the project joined with its unit name. It computes applied funds,
 * the rescue/protection name and the survey-item history, then hands placeholder rules to
 * FillFromRecord. surveyItemHistory reads the survey item from MyTableView2 and adds up earlier
 * approved projects of that item from alldata. ProjectWorkContent and UnitApplicationReason are
 * lookups into the year's notes table.
 */
#include "review/ReviewDetails.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "reports/FieldRule.h"
#include "reports/ReportTemplate.h"
#include "reports/UnitTableFill.h"

namespace kv {

namespace {

// Null becomes empty; anything else is trimmed.
QString text(const Recordset &rs, const QString &field)
{
    return rs.isNull(field) ? QString() : rs.text(field).trimmed();
}

// Two fixed decimals, e.g. 12.5 gives "12.50".
QString amount(double value)
{
    return QString::number(value, 'f', 2);
}

// The approved funds of a project at the level of the review kind.
double approvedFunds(ReviewKind kind, const Recordset &rs)
{
    // Provincial adds its three approved columns, CentralExpert reads ZJHDJF, and CentralFinal and
    // None both fall through to ZYZZHDJF.
    switch (kind) {
    case ReviewKind::Provincial:
        return rs.number(QStringLiteral("sjhdzyjf")) + rs.number(QStringLiteral("sjhdsjjf")) +
               rs.number(QStringLiteral("sjhdqtjf"));
    case ReviewKind::CentralExpert:
        return rs.number(QStringLiteral("zjhdjf"));
    case ReviewKind::CentralFinal:
    case ReviewKind::None:
        break;
    }
    return rs.number(QStringLiteral("zyzzhdjf"));
}

struct History
{
    QString item;    // the survey item
    QString summary; // projects, quantity and funds approved for the item
    QString years;   // year by year
};

// An empty toqcid returns all three texts empty. The item line compares xmls as text with toqcid,
// within the project's unit.
History surveyItemHistory(ReviewKind kind, const ProjectKey &project, const QString &toqcid, const QString &year)
{
    History history;
    if (toqcid.isEmpty())
        return history;
    Recordset item;
    if (OpenRecordset(item, QStringLiteral("select * from MyTableView2 where dwbm=? and CAST(xmls AS TEXT)=?"),
                      {project.unitCode, toqcid}) &&
        !item.isEmpty()) {
        history.item = text(item, QStringLiteral("xmmc")) + QStringLiteral("（总量") +
                       text(item, QStringLiteral("dazl")) + QStringLiteral("，应抢救") +
                       text(item, QStringLiteral("ynqjsl")) + QStringLiteral("，已抢救") +
                       text(item, QStringLiteral("yiqjsl")) + QStringLiteral("，待抢救") +
                       text(item, QStringLiteral("dqjsl")) + QStringLiteral("）");
    }
    // None is read as CentralFinal, because ColumnsOf(None) has an empty state column that would
    // leave the SQL without a column name.
    const QString stateColumn = ColumnsOf(kind == ReviewKind::None ? ReviewKind::CentralFinal : kind).state;
    Recordset rs;
    // Selects the unit's projects linked to the same survey item, in years up to `year`, whose
    // state at this level is one of the two approving states. A failed query returns with the
    // summary and years empty, although the item line may already be set.
    if (!OpenRecordset(rs,
                       QStringLiteral("select * from alldata where dwbm=? and trim(toqcid)=? and nd<=? and ") +
                           stateColumn + QStringLiteral(" in (?,?) order by nd, xmls"),
                       {project.unitCode, toqcid, year.toInt(), StateApproved, StateApprovedAdjusted}))
        return history;
    int projects = 0;
    qint64 quantity = 0;
    double funds = 0;
    QStringList years;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // The project under review is not its own history.
        if (text(rs, QStringLiteral("nd")) == year && text(rs, QStringLiteral("qjbh")) == project.qjbh &&
            text(rs, QStringLiteral("xmls")) == project.xmls)
            continue;
        ++projects;
        // The quantity is truncated to a whole number before it is added and shown.
        const qint64 sl = qint64(rs.number(QStringLiteral("sl")));
        const double f = approvedFunds(kind, rs);
        quantity += sl;
        funds += f;
        years << text(rs, QStringLiteral("nd")) + QStringLiteral("年：") + text(rs, QStringLiteral("xmmc")) +
                     QStringLiteral("，数量") + QString::number(sl) + QStringLiteral("，核定") + amount(f) +
                     QStringLiteral("万元");
    }
    // For example, 2 projects with 300 volumes and 6.00 approved give the counts 2, 300 and
    // "6.00", plus ",卷均金额:200.00元", since 6 × 10000 / 300 = 200.
    history.summary =
        QStringLiteral("历年立项%1个，已抢救%2卷(件)，核定经费%3万元").arg(projects).arg(quantity).arg(amount(funds)) +
        AmountPerVolumeText(funds, quantity);
    history.years = years.join(QStringLiteral("；"));
    return history;
}

} // namespace

// The amount is in units of ten thousand yuan, so it is scaled by 10000 before dividing. For
// example, 1.5 over 300 volumes gives "50.00".
QString AmountPerVolumeText(double amountInTenThousands, qint64 quantity)
{
    if (quantity == 0)
        return {};
    return QStringLiteral(",卷均金额:") + QString::number(amountInTenThousands * 10000.0 / double(quantity), 'f', 2) +
           QStringLiteral("元");
}

bool FillReviewDetail(Workbook &workbook, ReviewKind kind, const ProjectKey &project, const QString &year,
                      QString *error)
{
    // On a template failure, the error text set by ReportTemplate::open is passed through.
    if (!ReportTemplate::open(workbook, ReviewDetailTemplate, TemplateStyle::UnitTable, error))
        return false;
    Recordset rs;
    // Only a failed query is an error; a missing project still returns true with the placeholders
    // cleared, which gives a blank sheet.
    if (!OpenRecordset(rs,
                       QStringLiteral("select a.*, b.dwmc as dwmc from ") + YearTable(QStringLiteral("tblxm"), year) +
                           QStringLiteral(" a, tbldw b where a.dwbm=b.dwbm and a.dwbm=? and a.qjbh=? and a.xmls=?"),
                       {project.unitCode, project.qjbh, project.xmls})) {
        if (error)
            *error = QStringLiteral("读取项目失败");
        return false;
    }
    if (rs.isEmpty()) {
        ClearPlaceholders(workbook);
        return true;
    }
    const ReviewColumns &columns = ColumnsOf(kind);
    // Applied funds are the sum of the central, provincial and other applied columns, e.g. 1 + 0.5
    // + 0 = 1.5.
    const double applied =
        rs.number(QStringLiteral("zysbjf")) + rs.number(QStringLiteral("sjsbjf")) + rs.number(QStringLiteral("qtjf"));
    const qint64 quantity = qint64(rs.number(QStringLiteral("sl")));
    const History history = surveyItemHistory(kind, project, text(rs, QStringLiteral("toqcid")), year);
    // A qjbh of exactly "0" is named rescue; any other value is named protection.
    const QString qjbhName =
        text(rs, QStringLiteral("qjbh")) == QLatin1String("0") ? QStringLiteral("抢救") : QStringLiteral("保护");
    // Each rule ties a placeholder either to a column or to a lambda. Most lambdas return values
    // captured here by copy, while 【HDJF】 recomputes the approved funds from the record at this
    // level.
    const FieldSet fields = {
        FieldRule::text(QStringLiteral("【DWMC】"), QStringLiteral("dwmc")),
        FieldRule::text(QStringLiteral("【XMMC】"), QStringLiteral("xmmc")),
        FieldRule::computed(QStringLiteral("【QJBHMC】"), ValueKind::Text, [=](const Recordset &) { return qjbhName; }),
        FieldRule::text(QStringLiteral("【QJFS】"), QStringLiteral("qjfs")),
        FieldRule::number(QStringLiteral("【SL】"), QStringLiteral("sl")),
        FieldRule::number(QStringLiteral("【ZYSBJF】"), QStringLiteral("zysbjf")),
        FieldRule::number(QStringLiteral("【SJSBJF】"), QStringLiteral("sjsbjf")),
        FieldRule::number(QStringLiteral("【QTJF】"), QStringLiteral("qtjf")),
        FieldRule::computed(QStringLiteral("【HJSBJF】"), ValueKind::Number,
                            [=](const Recordset &) { return applied; }),
        FieldRule::text(QStringLiteral("【SHZT】"), columns.state),
        FieldRule::text(QStringLiteral("【SHLY】"), columns.reason),
        FieldRule::computed(QStringLiteral("【HDJF】"), ValueKind::Number,
                            [kind](const Recordset &r) { return approvedFunds(kind, r); }),
        FieldRule::computed(QStringLiteral("【QCXM】"), ValueKind::Text,
                            [=](const Recordset &) {
                                return history.item.isEmpty() ? QStringLiteral("未关联清查项目") : history.item;
                            }),
        FieldRule::computed(
            QStringLiteral("【BXM】"), ValueKind::Text,
            [=](const Recordset &) {
                return QStringLiteral("数量%1卷(件)，申报经费%2万元").arg(quantity).arg(amount(applied)) +
                       AmountPerVolumeText(applied, quantity);
            }),
        FieldRule::computed(QStringLiteral("【LNSL】"), ValueKind::Text,
                            [=](const Recordset &) { return history.summary; }),
        FieldRule::computed(QStringLiteral("【LNQK】"), ValueKind::Text,
                            [=](const Recordset &) { return history.years; }),
    };
    // Fills sheet 0 from the single record, then clears any placeholder left unmatched.
    FillFromRecord(workbook, 0, rs, fields);
    ClearPlaceholders(workbook);
    return true;
}

// Two lookups: the project's qjgznr code, then the note text under that code. A null or blank code
// skips the second lookup, and blank content gives the fixed fallback text.
QString ProjectWorkContent(const ProjectKey &project, const QString &year)
{
    const QVariant id = QueryValue(QStringLiteral("select qjgznr from ") + YearTable(QStringLiteral("tblxm"), year) +
                                       QStringLiteral(" where DWBM=? and QJBH=? and xmls=?"),
                                   {project.unitCode, project.qjbh, project.xmls});
    QString content;
    if (!id.isNull() && !id.toString().trimmed().isEmpty())
        content = QueryValue(QStringLiteral("select bz from ") + YearTable(QStringLiteral("tblbz"), year) +
                                 QStringLiteral(" where dwbm=? and bm=?"),
                             {project.unitCode, id})
                      .toString();
    return content.trimmed().isEmpty() ? QStringLiteral("没有抢救工作内容") : content;
}

// Joins the notes to the reason table on the work-content code and returns the note text found for
// the unit.
QString UnitApplicationReason(const QString &unitCode, const QString &year)
{
    return QueryValue(QStringLiteral("select bz from ") + YearTable(QStringLiteral("tblbz"), year) +
                          QStringLiteral(" a,") + YearTable(QStringLiteral("tblly"), year) +
                          QStringLiteral(" b where a.dwbm=b.dwbm and a.bm=b.gznr and a.dwbm=?"),
                      {unitCode})
        .toString();
}

} // namespace kv
