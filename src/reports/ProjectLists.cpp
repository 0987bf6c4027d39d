/*
 * Builds the SQL statement and row keys of the per-division project lists and hands them to
 * FillStatistical. The window's review check boxes and relation become a StageMode.
 * ReviewStateCondition turns that into a test on the expert and/or central columns of the year's
 * project table. ProjectListQuery appends this test after the division-area conditions, and
 * FillProjectList calls it once per division through the report's query callback. The state
 * choices combine two fixed states with those read from tblshzt.
 */
#include "reports/ProjectLists.h"

#include "core/Database.h"
#include "core/Helpers.h"

namespace kv {

namespace {

// The flag and state columns of one review.
struct ReviewColumns
{
    QString flag;
    QString state;
};

const ReviewColumns kExpert{QStringLiteral("a.ZYZJSFZC"), QStringLiteral("a.ZYZJSHZT")};
const ReviewColumns kCentral{QStringLiteral("a.ZYSFZC"), QStringLiteral("a.ZYZZSHZT")};

// The test of one review for the state; "?" stands for the state itself.
QString reviewTest(const ReviewColumns &review, const QString &state, bool *bindsState)
{
    *bindsState = false;
    // The two fixed states test the flag column and bind nothing: unreviewed matches NULL or ''
    // through coalesce, and supported matches flag '1'. Any other state compares the review's
    // state column with a bound value.
    if (state == UnreviewedState)
        return QStringLiteral("coalesce(%1,'')=''").arg(review.flag);
    if (state == SupportedState)
        return QStringLiteral("%1='1'").arg(review.flag);
    *bindsState = true;
    return review.state + QStringLiteral("=?");
}

} // namespace

StageMode StageModeOf(bool expert, bool central, bool orRelation)
{
    if (expert && central)
        return orRelation ? StageMode::Either : StageMode::Both;
    if (expert)
        return StageMode::Expert;
    if (central)
        return StageMode::Central;
    return StageMode::None;
}

SqlSelection ReviewStateCondition(StageMode mode, const QString &state)
{
    // joint is set only for Both and Either, the modes that join two tests.
    QList<ReviewColumns> reviews;
    QString joint;
    switch (mode) {
    case StageMode::None:
        // None gives an empty SqlSelection, which adds no condition to the statement.
        return {};
    case StageMode::Expert:
        reviews = {kExpert};
        break;
    case StageMode::Central:
        reviews = {kCentral};
        break;
    case StageMode::Both:
    case StageMode::Either:
        reviews = {kExpert, kCentral};
        joint = mode == StageMode::Both ? QStringLiteral(" and ") : QStringLiteral(" or ");
        break;
    }
    QStringList tests;
    QVariantList values;
    for (const ReviewColumns &review : reviews) {
        bool bindsState = false;
        tests << reviewTest(review, state, &bindsState);
        // Each test that binds adds its own copy of the state, so Both with a tblshzt state binds
        // it twice, in the order of the ? marks.
        if (bindsState)
            values << state;
    }
    // Example: Either with 未审核 gives " and (coalesce(a.ZYZJSFZC,'')='' or
    // coalesce(a.ZYSFZC,'')='')" with no bound values.
    const QString condition = tests.size() == 1 ? tests.first() : QLatin1Char('(') + tests.join(joint) + u')';
    return {QStringLiteral(" and ") + condition, values};
}

ReportQuery ProjectListQuery(const QString &divisionCode, const QString &year, StageMode mode, const QString &state)
{
    const QString code = divisionCode.trimmed();
    // The area is every division whose code starts with the first `length` characters of this
    // code, limited to the jhdl of the division itself.
    const int length = DivisionPrefixLength(code);
    const SqlSelection condition = ReviewStateCondition(mode, state);
    ReportQuery query;
    query.sql = QStringLiteral("SELECT a.*,b.dwmc,c.xzqhbm,c.xzqhmc from %1 a, tbldw b,tblxzqh c "
                               "where b.xzqhbm=c.xzqhbm and a.dwbm=b.dwbm and substr(c.xzqhbm,1,?)=? "
                               "and c.jhdl=(select jhdl from tblxzqh where xzqhbm=?)%2 "
                               "order by c.xzqhbm,b.dwbm,a.xmls")
                    .arg(YearTable(QStringLiteral("tblxm"), year), condition.sql);
    // The values follow the order of the ? marks: prefix length, prefix, the full code for the
    // jhdl subquery, then the condition's state values.
    query.values = {length, code.left(length), code};
    query.values += condition.values;
    return query;
}

FieldSet ProjectListRowKeys()
{
    auto projectNumber = [](const Recordset &r) {
        // Example: dwbm "A01", qjbh "0" and xmls "3" give "A01-0-3".
        return QVariant(r.text(QStringLiteral("dwbm")) + u'-' + r.text(QStringLiteral("qjbh")) + u'-' +
                        r.text(QStringLiteral("xmls")));
    };
    auto kind = [](const Recordset &r) {
        const QString qjbh = r.text(QStringLiteral("qjbh")).trimmed();
        // qjbh "0" means rescue and "1" means protection; any other value gives an empty text.
        if (qjbh == QLatin1String("0"))
            return QVariant(QStringLiteral("抢救"));
        return QVariant(qjbh == QLatin1String("1") ? QStringLiteral("保护") : QString());
    };
    return FieldSet{
        FieldRule::computed(QStringLiteral("【XMLS】"), ValueKind::Text, projectNumber),
        FieldRule::text(QStringLiteral("【DWMC】"), QStringLiteral("dwmc")),
        FieldRule::text(QStringLiteral("【XMMC】"), QStringLiteral("xmmc")),
        FieldRule::computed(QStringLiteral("【QJBH】"), ValueKind::Text, kind),
        FieldRule::number(QStringLiteral("【SL】"), QStringLiteral("sl")),
        FieldRule::number(QStringLiteral("【SJHDZYJF】"), QStringLiteral("sjhdzyjf")),
        FieldRule::number(QStringLiteral("【ZJHDJF】"), QStringLiteral("ZJHDJF")),
        FieldRule::number(QStringLiteral("【ZYZZHDJF】"), QStringLiteral("ZYZZHDJF")),
    };
}

QStringList ReviewStateChoices()
{
    // The fixed states come first. Blank or repeated ZT values are skipped, and if the table
    // cannot be opened only the two fixed states remain.
    QStringList choices = {UnreviewedState, SupportedState};
    Recordset states;
    if (OpenRecordset(states, QStringLiteral("select ZT from tblshzt order by ztbm"))) {
        for (states.moveFirst(); !states.eof(); states.moveNext()) {
            const QString state = states.text(QStringLiteral("ZT")).trimmed();
            if (!state.isEmpty() && !choices.contains(state))
                choices << state;
        }
    }
    return choices;
}

int FillProjectList(Workbook &workbook, const ProjectListRequest &request, QString *error)
{
    StatisticalReport report;
    report.templateName = request.templateName;
    report.year = request.year;
    report.divisionCodes = request.divisionCodes;
    report.divisionNames = request.divisionNames;
    report.rowKeys = ProjectListRowKeys();
    report.progress = request.progress;
    const StageMode mode = request.mode;
    const QString state = request.state;
    // The per-division callback ignores its int argument and captures the mode and the state by
    // value.
    report.query = [mode, state](const QString &code, int, const QString &year) {
        return ProjectListQuery(code, year, mode, state);
    };
    return FillStatistical(workbook, report, error);
}

} // namespace kv
