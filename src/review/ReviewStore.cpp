/*
 * Reads the review states and reasons and writes one project's review result into the current
 * year's project table. CheckReview cleans and validates a ReviewInput and should run before
 * SaveReview, because SaveReview stores any unparsable amount as 0 without reporting it.
 * SaveReview writes the level's reason, state, written amounts and pass flag. At the central
 * expert level it also copies the result to the final columns while they still match.
 * DeleteReviewedProject removes a project together with its note row.
 */
#include "review/ReviewStore.h"

#include "core/Database.h"
#include "core/Numbers.h"
#include "core/Session.h"

namespace kv {

namespace {

QString projectTable()
{
    return YearTable(QStringLiteral("tblxm"), Session().CurrentYear);
}

// A NULL field reads as an empty string, so a missing value compares equal to a blank one.
QString textOrEmpty(const Recordset &rs, const QString &field)
{
    return rs.isNull(field) ? QString() : rs.text(field).trimmed();
}

} // namespace

QList<ReviewState> LoadReviewStates()
{
    QList<ReviewState> states;
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select ztbm, zt, sb from tblshzt order by ztbm")))
        return states;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        states.append({rs.text(QStringLiteral("ztbm")), rs.text(QStringLiteral("zt")).trimmed(),
                       textOrEmpty(rs, QStringLiteral("sb"))});
    return states;
}

QList<std::pair<QString, QString>> LoadReviewReasons(const QString &stateCode)
{
    QList<std::pair<QString, QString>> reasons;
    Recordset rs;
    // A blank or whitespace-only code selects every reason rather than none.
    const bool all = stateCode.trimmed().isEmpty();
    const bool opened = all ? OpenRecordset(rs, QStringLiteral("select bm, ly from tblshly order by bm"))
                            : OpenRecordset(rs, QStringLiteral("select bm, ly from tblshly where ztbm=? order by bm"),
                                            {stateCode.trimmed()});
    if (!opened)
        return reasons;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        reasons.append({rs.text(QStringLiteral("bm")), rs.text(QStringLiteral("ly")).trimmed()});
    return reasons;
}

QString PassFlagOfState(const QString &stateName)
{
    // An unknown state name yields a null value, so PassFlagFromSb receives an empty sb.
    const QVariant sb = QueryValue(QStringLiteral("select sb from tblshzt where zt=? order by ztbm"), {stateName});
    return PassFlagFromSb(sb.isNull() ? QString() : sb.toString());
}

ReviewCheck CheckReview(ReviewInput &input, double centralMinimum)
{
    const ReviewColumns &columns = ColumnsOf(input.kind);
    input.unitCode = input.unitCode.trimmed();
    input.xmls = input.xmls.trimmed();
    if (input.unitCode.isEmpty())
        return {QStringLiteral("审核当前单位为空")};
    if (input.xmls.isEmpty())
        return {QStringLiteral("审核当前项目编号为空")};
    if (input.state.trimmed().isEmpty() || input.reason.trimmed().isEmpty())
        return {QStringLiteral("未设置审核状态或理由")};
    // Short amount lists are padded with empty texts so that every index of columns.amounts can be
    // read below.
    while (input.amounts.size() < columns.amounts.size())
        input.amounts.append(QString());
    const bool rejected = input.state.trimmed() == StateRejected;
    for (int i = 0; i < columns.amounts.size(); ++i) {
        // Amounts the level does not write are left untouched and unchecked.
        if (!columns.written.contains(columns.amounts.at(i)))
            continue;
        // A project that is not approved keeps no approved funds at this level, whatever was typed.
        if (rejected)
            input.amounts[i] = QStringLiteral("0");
        input.amounts[i] = input.amounts.at(i).trimmed();
        if (!IsDecimal(input.amounts.at(i)))
            return {columns.labels.at(i) + QStringLiteral("输入非法"), i};
    }
    // The minimum applies only to a plainly approved central expert review. With a minimum of 5
    // and an amount of 3, the check fails on field 0. The adjusted-approval state, rejection or a
    // minimum of 0 skips it.
    if (input.kind == ReviewKind::CentralExpert && !rejected && input.state.trimmed() != StateApprovedAdjusted &&
        centralMinimum > 0) {
        // An amount that does not parse counts as 0 and so fails any positive minimum.
        const double value = ParseDecimal(input.amounts.at(0)).value_or(0.0);
        if (value < centralMinimum)
            return {columns.labels.at(0) + QStringLiteral("不能小于") + QString::number(centralMinimum), 0};
    }
    return {};
}

bool SaveReview(const ReviewInput &input, QString *error)
{
    const ReviewColumns &columns = ColumnsOf(input.kind);
    const QString table = projectTable();
    if (input.kind == ReviewKind::None || table.isEmpty()) {
        if (error)
            *error = QStringLiteral("no review level or report year");
        return false;
    }
    const QString state = input.state.trimmed();
    const QString reason = input.reason.trimmed();
    const QString flag = PassFlagOfState(state);
    // The values are in the order of the where clause's placeholders: unit, serial, then qjbh.
    const QVariantList key = {input.unitCode, input.xmls, input.qjbh};
    const QString where = QStringLiteral(" where DWBM=? and XMLS=? and QJBH=?");

    QStringList assignments = {columns.reason + QStringLiteral("=?"), columns.state + QStringLiteral("=?")};
    QVariantList values = {reason, state};
    for (int i = 0; i < columns.amounts.size(); ++i) {
        if (!columns.written.contains(columns.amounts.at(i)))
            continue;
        assignments << columns.amounts.at(i) + QStringLiteral("=?");
        // value(i) yields an empty text past the list's end, and any text that does not parse is
        // stored as 0.
        values << ParseDecimal(input.amounts.value(i)).value_or(0.0);
    }
    assignments << columns.passFlag + QStringLiteral("=?");
    values << flag;

    Transaction transaction;
    if (input.kind == ReviewKind::CentralExpert) {
        Recordset current;
        // The current final and expert columns are read before the update, because once it runs
        // the expert columns hold the new values and the comparison would be lost.
        if (!OpenRecordset(current, QStringLiteral("select ZYZJSHZT,ZYZJSHYJ,ZYZZSHZT,ZYZZSHYJ from ") + table + where,
                           key) ||
            current.isEmpty()) {
            if (error)
                *error = current.isOpen() ? QStringLiteral("no such project") : LastDatabaseError();
            return false;
        }
        // The final result follows the experts' until the final approval has decided differently.
        const bool finalFollows =
            textOrEmpty(current, QStringLiteral("ZYZZSHZT")) == textOrEmpty(current, QStringLiteral("ZYZJSHZT")) &&
            textOrEmpty(current, QStringLiteral("ZYZZSHYJ")) == textOrEmpty(current, QStringLiteral("ZYZJSHYJ"));
        if (finalFollows) {
            // ZYZZHDJF takes amount field 0, the central expert's approved amount.
            assignments << QStringLiteral("ZYZZHDJF=?") << QStringLiteral("ZYZZSHYJ=?") << QStringLiteral("ZYZZSHZT=?")
                        << QStringLiteral("ZYSFZC=?");
            values << ParseDecimal(input.amounts.value(0)).value_or(0.0) << reason << state << flag;
        }
    }
    if (!ExecuteSql(QStringLiteral("update ") + table + QStringLiteral(" set ") + assignments.join(QLatin1Char(',')) +
                        where,
                    values + key) ||
        LastRowsAffected() != 1) {
        if (error)
            *error = LastRowsAffected() == 0 ? QStringLiteral("no such project") : LastDatabaseError();
        return false;
    }
    if (!transaction.commit()) {
        if (error)
            *error = LastDatabaseError();
        return false;
    }
    return true;
}

bool DeleteReviewedProject(const QString &unitCode, const QString &qjbh, const QString &xmls, QString *error)
{
    const QString table = projectTable();
    const QString notes = YearTable(QStringLiteral("tblbz"), Session().CurrentYear);
    const QVariantList key = {unitCode.trimmed(), xmls.trimmed(), qjbh.trimmed()};
    Transaction transaction;
    const QVariant text = QueryValue(
        QStringLiteral("select qjgznr from ") + table + QStringLiteral(" where dwbm=? and xmls=? and qjbh=?"), key);
    // The project's qjgznr holds the key (bm) of its row in the notes table. That note is deleted
    // first, and only when the key is non-blank.
    if (!text.isNull() && !text.toString().trimmed().isEmpty() &&
        !ExecuteSql(QStringLiteral("delete from ") + notes + QStringLiteral(" where dwbm=? and bm=?"),
                    {unitCode.trimmed(), text})) {
        if (error)
            *error = LastDatabaseError();
        return false;
    }
    // Returning on failure, including when no project matched, skips the commit, so the note
    // deletion is not kept.
    if (!ExecuteSql(QStringLiteral("delete from ") + table + QStringLiteral(" where dwbm=? and xmls=? and qjbh=?"),
                    key) ||
        LastRowsAffected() < 1) {
        if (error)
            *error = LastRowsAffected() == 0 ? QStringLiteral("no such project") : LastDatabaseError();
        return false;
    }
    if (!transaction.commit()) {
        if (error)
            *error = LastDatabaseError();
        return false;
    }
    return true;
}

} // namespace kv
