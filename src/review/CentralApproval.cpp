/*
 * Loads one unit's projects of a year into the central approval grid, checks the edited grid and
 * writes it back. LoadCentralApproval opens the template and inserts one row per project from row
 * 2. It shows each stored state and reason as the bracket text that the two item functions also
 * offer for choosing. SaveCentralApproval runs CheckCentralApproval first, then updates each row
 * by unit, qjbh and serial inside one transaction. It stores plain names taken back out of the
 * bracket text.
 */
#include "review/CentralApproval.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Numbers.h"
#include "reports/ReportTemplate.h"
#include "review/ReviewStore.h"

#include <QHash>

namespace kv {

namespace {

// These are limits on trimmed cell text, checked in CheckCentralApproval before anything is saved.
constexpr int kAmountMaxLength = 14;
constexpr int kReasonMaxLength = 999;

QString nullAsEmpty(const Recordset &rs, const QString &field)
{
    // A null field becomes an empty string so a cell never shows a null; other values are trimmed.
    return rs.isNull(field) ? QString() : rs.text(field).trimmed();
}

// The last project row of the grid: the row before the template's closing row.
int lastProjectRow(const Workbook &workbook)
{
    return workbook.rowCount(0) - 2;
}

QString amountCell(const Recordset &rs)
{
    if (rs.isNull(QStringLiteral("ZYZZHDJF")))
        return {};
    const QString text = rs.text(QStringLiteral("ZYZZHDJF")).trimmed();
    // A parsed amount is rewritten with up to 15 significant digits, so "1200.50" becomes
    // "1200.5". Text that does not parse is shown unchanged.
    const std::optional<double> value = ParseDecimal(text);
    return value ? QString::number(*value, 'g', 15) : text;
}

} // namespace

QStringList CentralApprovalStateItems()
{
    QStringList items;
    for (const ReviewState &state : LoadReviewStates())
        items << MakeBracketText(state.code, state.name);
    return items;
}

QStringList CentralApprovalReasonItems(const QString &stateCell)
{
    // A blank state cell passes an empty code to LoadReviewReasons instead of decoding brackets.
    const QString code = stateCell.trimmed().isEmpty() ? QString() : BracketCode(stateCell);
    QStringList items;
    for (const auto &[bm, ly] : LoadReviewReasons(code))
        items << MakeBracketText(bm, ly);
    return items;
}

bool LoadCentralApproval(Workbook &workbook, const QString &templateName, const QString &unitCode, const QString &year,
                         int *rowsOut, QString *error)
{
    if (!ReportTemplate::open(workbook, templateName, TemplateStyle::UnitTable, error))
        return false;
    const QString table = YearTable(QStringLiteral("tblxm"), year);
    Recordset rs;
    // An empty year-table name is reported like a failed query, after the template has already
    // been opened.
    if (table.isEmpty() ||
        !OpenRecordset(rs,
                       QStringLiteral("select XMLS,XMMC,QJFS,QJGZNRJJ,SL,ZYZZHDJF,ZYZZSHZT,ZYZZSHYJ,qjbh from ") +
                           table + QStringLiteral(" where DWBM=? order by dwbm,qjbh,xmls"),
                       {unitCode.trimmed()})) {
        if (error)
            *error = QStringLiteral("读取项目失败");
        return false;
    }
    // The table stores plain names. These maps turn a stored state name or reason text into the
    // bracket text of the lists, and an unknown value is shown as stored.
    QHash<QString, QString> stateItems;
    for (const ReviewState &state : LoadReviewStates())
        stateItems.insert(state.name, MakeBracketText(state.code, state.name));
    QHash<QString, QString> reasonItems;
    for (const auto &[bm, ly] : LoadReviewReasons(QString()))
        reasonItems.insert(ly, MakeBracketText(bm, ly));

    const int count = rs.recordCount();
    const int first = 2;
    if (count > 0) {
        // Every project row gets the format of the first one.
        workbook.insertRows(first, count, 0);
    }
    int row = first;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++row) {
        const QString state = nullAsEmpty(rs, QStringLiteral("ZYZZSHZT"));
        const QString reason = nullAsEmpty(rs, QStringLiteral("ZYZZSHYJ"));
        // The cell order fixes columns 1 to 10, and column 2 is always "-". qjbh and XMLS are read
        // back by SaveCentralApproval as the row's key.
        const QStringList cells = {nullAsEmpty(rs, QStringLiteral("XMLS")),
                                   QStringLiteral("-"),
                                   nullAsEmpty(rs, QStringLiteral("XMMC")),
                                   nullAsEmpty(rs, QStringLiteral("QJFS")),
                                   nullAsEmpty(rs, QStringLiteral("QJGZNRJJ")),
                                   nullAsEmpty(rs, QStringLiteral("SL")),
                                   amountCell(rs),
                                   stateItems.value(state, state),
                                   reasonItems.value(reason, reason),
                                   nullAsEmpty(rs, QStringLiteral("qjbh"))};
        for (int c = 0; c < cells.size(); ++c)
            workbook.setCellText(c + 1, row, 0, cells.at(c));
        workbook.sheet(0).setRowHeight(row, 24);
    }
    if (count > 0) {
        // This runs only when rows exist, so an empty result leaves the template's grid and
        // alignment as opened.
        workbook.drawGridLines(1, first, CaQjbh, first + count - 1, 5, 1, -1, 0);
        for (int r = first; r < first + count; ++r) {
            for (const int c : {CaName, CaWorkSummary, CaReason})
                workbook.setCellAlign(c, r, 0, 1);
        }
    }
    if (rowsOut)
        *rowsOut = count;
    return true;
}

CentralApprovalFault CheckCentralApproval(const Workbook &workbook)
{
    // Rows are checked in order and the first fault is returned. A too-long amount is reported
    // before a non-numeric one, so a 16-character amount gets the length message. An empty amount
    // passes.
    for (int row = 2; row <= lastProjectRow(workbook); ++row) {
        const QString amount = workbook.cellText(CaAmount, row, 0).trimmed();
        if (amount.size() > kAmountMaxLength)
            return {row, CaAmount, QStringLiteral("中央最终核定数超长")};
        if (!amount.isEmpty() && !IsDecimal(amount))
            return {row, CaAmount, QStringLiteral("中央最终核定数，请填写数字")};
        if (workbook.cellText(CaReason, row, 0).trimmed().size() > kReasonMaxLength)
            return {row, CaReason, QStringLiteral("审核理由超长")};
    }
    // A default fault has no positive row, which SaveCentralApproval takes to mean no fault.
    return {};
}

bool SaveCentralApproval(const Workbook &workbook, const QString &unitCode, const QString &year, QString *message,
                         const ReportProgress &progress)
{
    const CentralApprovalFault fault = CheckCentralApproval(workbook);
    // Any fault stops the save before a statement runs.
    if (fault.row > 0) {
        if (message)
            *message = fault.message;
        return false;
    }
    const QString table = YearTable(QStringLiteral("tblxm"), year);
    QHash<QString, QString> flags;
    // The flag written to ZYSFZC is derived from the state's sb. A state name not in the list gets
    // an empty flag.
    for (const ReviewState &state : LoadReviewStates())
        flags.insert(state.name, PassFlagFromSb(state.sb));
    const int last = lastProjectRow(workbook);
    // For example, a last project row of 6 gives a range of 0 to 5 and values 1 to 5 for rows 2 to
    // 6. The qMax avoids an empty range.
    progress.range(0, qMax(1, last - 1));
    Transaction transaction;
    for (int row = 2; row <= last; ++row) {
        const QString state = BracketName(workbook.cellText(CaState, row, 0));
        const QString reason = BracketName(workbook.cellText(CaReason, row, 0));
        // An empty amount is stored as a null double rather than zero.
        const std::optional<double> amount = ParseDecimal(workbook.cellText(CaAmount, row, 0).trimmed());
        // An empty table name makes the first row's update fail and ends the save. With no project
        // rows the loop is skipped and only the commit runs.
        const bool ok =
            !table.isEmpty() &&
            ExecuteSql(QStringLiteral("update ") + table +
                           QStringLiteral(" set ZYZZSHZT=?, ZYZZSHYJ=?, ZYZZHDJF=?, ZYSFZC=? where DWBM=? and "
                                          "qjbh=? and XMLS=?"),
                       {state, reason, amount ? QVariant(*amount) : QVariant(QMetaType(QMetaType::Double)),
                        flags.value(state), unitCode.trimmed(), workbook.cellText(CaQjbh, row, 0).trimmed(),
                        workbook.cellText(CaSerial, row, 0).trimmed()});
        // A failed update returns without reaching commit, so the remaining rows are never
        // updated.
        if (!ok) {
            if (message)
                *message = QStringLiteral("保存中央审批结果失败，未写入任何数据");
            return false;
        }
        progress.value(row - 1);
    }
    // The commit follows the last row, so success is reported only when every update and the
    // commit succeeded.
    if (!transaction.commit()) {
        if (message)
            *message = QStringLiteral("保存中央审批结果失败，未写入任何数据");
        return false;
    }
    if (message)
        *message = QStringLiteral("执行完成！");
    return true;
}

} // namespace kv
