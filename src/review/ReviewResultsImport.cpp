/*
 * Writes review results from a worksheet into the report year's project table.
 * FindReviewImportColumns finds the caption columns in the heading rows. ImportReviewResults
 * builds one write group for each amount column found (expert and final) and scans data rows until
 * column 4 stops reading 抢救 or 保护. It issues one UPDATE per row inside a single transaction and
 * counts updated, unmatched and refused rows. ImportReviewResultsFile loads a file and imports its
 * first sheet.
 */
#include "review/ReviewResultsImport.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Numbers.h"
#include "review/ReviewStore.h"

namespace kv {

namespace {

constexpr int kHeaderRows = 3;
constexpr int kHeaderColumns = 20;
constexpr int kFirstDataRow = 7;
constexpr int kFirstAmountColumn = 8;

// Captions may wrap inside a cell, so line breaks are removed before comparing: "专家\n核定经费" then
// matches "专家核定经费".
QString headingText(const Sheet &sheet, int column, int row)
{
    QString text = sheet.text(column, row);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text.trimmed();
}

// The project-table fields that one amount column writes: its amount, state, reason and pass flag.
struct Group
{
    int amountColumn;
    QString amount;
    QString state;
    QString reason;
    QString flag;
};

} // namespace

ReviewImportColumns FindReviewImportColumns(const Sheet &sheet)
{
    ReviewImportColumns found;
    const std::pair<QString, int *> captions[] = {
        {QStringLiteral("中央最终核定经费"), &found.finalAmount},
        {QStringLiteral("专家核定经费"), &found.expertAmount},
        {QStringLiteral("省级财政"), &found.provincial},
        {QStringLiteral("审核状态"), &found.state},
        {QStringLiteral("审核理由"), &found.reason},
    };
    for (int row = 1; row <= kHeaderRows && row < sheet.rowCount(); ++row) {
        for (int column = 1; column <= kHeaderColumns && column < sheet.columnCount(); ++column) {
            const QString text = headingText(sheet, column, row);
            for (const auto &[caption, target] : captions) {
                // Only the first cell matching a caption is kept, because once a target is set it
                // is no longer negative.
                if (*target < 0 && text == caption)
                    *target = column;
            }
        }
    }
    return found;
}

ReviewImportResult ImportReviewResults(const Sheet &sheet, const QString &year, const ReportProgress &progress)
{
    ReviewImportResult result;
    const QString table = YearTable(QStringLiteral("tblxm"), year);
    if (table.isEmpty()) {
        result.message = QStringLiteral("当前年度无效，无法导入");
        return result;
    }
    const ReviewImportColumns columns = FindReviewImportColumns(sheet);
    QList<Group> groups;
    // An amount caption found before column 8, say in column 5, yields no group.
    if (columns.expertAmount >= kFirstAmountColumn)
        groups << Group{columns.expertAmount, QStringLiteral("ZJHDJF"), QStringLiteral("ZYZJSHZT"),
                        QStringLiteral("ZYZJSHYJ"), QStringLiteral("ZYZJSFZC")};
    if (columns.finalAmount >= kFirstAmountColumn)
        groups << Group{columns.finalAmount, QStringLiteral("ZYZZHDJF"), QStringLiteral("ZYZZSHZT"),
                        QStringLiteral("ZYZZSHYJ"), QStringLiteral("ZYSFZC")};
    if (groups.isEmpty()) {
        result.message = QStringLiteral("导入文件中没有“专家核定经费”或“中央最终核定经费”列，未导入任何数据");
        return result;
    }

    // The pass flags of the states, read once.
    QHash<QString, QString> flags;
    // Maps each state name to its pass flag. A state name not in the table reads as an empty flag
    // through value().
    for (const ReviewState &state : LoadReviewStates())
        flags.insert(state.name, PassFlagFromSb(state.sb));

    // lastRow ends one past the last project row. With projects in rows 7-9 and a blank row 10,
    // the loop stops at 10 and three rows are imported.
    int lastRow = kFirstDataRow;
    while (lastRow < sheet.rowCount()) {
        const QString kind = sheet.text(4, lastRow).trimmed();
        if (kind != QStringLiteral("抢救") && kind != QStringLiteral("保护"))
            break;
        ++lastRow;
    }
    progress.range(0, qMax(1, lastRow - kFirstDataRow));

    Transaction transaction;
    for (int row = kFirstDataRow; row < lastRow; ++row) {
        // 抢救 rows get qjbh "0", and the only other rows that reach here, 保护, get "1".
        const QString qjbh =
            sheet.text(4, row).trimmed() == QStringLiteral("抢救") ? QStringLiteral("0") : QStringLiteral("1");
        const QString key = sheet.text(1, row).trimmed();
        const int dash = key.indexOf(QLatin1Char('-'));
        const QString unitCode = dash < 0 ? QString() : key.left(dash).trimmed();
        // A key without a dash leaves the unit code empty, so the row counts as not found even
        // when its serial parses.
        const std::optional<qint64> serial = ParseWholeNumber(dash < 0 ? key : key.mid(dash + 1).trimmed());

        QStringList assignments;
        QVariantList values;
        bool refused = false;
        for (const Group &group : groups) {
            const QString amountText = sheet.text(group.amountColumn, row).trimmed();
            const std::optional<double> amount = ParseDecimal(amountText);
            // An empty amount becomes NULL. Any other text that is not a number refuses the whole
            // row, before the unit key is checked.
            if (!amountText.isEmpty() && !amount) {
                refused = true;
                break;
            }
            assignments << group.amount + QStringLiteral("=?");
            values << (amount ? QVariant(*amount) : QVariant(QMetaType(QMetaType::Double)));
            if (columns.state > 0) {
                const QString state = sheet.text(columns.state, row).trimmed();
                assignments << group.state + QStringLiteral("=?") << group.flag + QStringLiteral("=?");
                // When both amount columns exist, the same state text and flag are written into
                // both groups' fields.
                values << state << flags.value(state);
            }
            if (columns.reason > 0) {
                assignments << group.reason + QStringLiteral("=?");
                values << sheet.text(columns.reason, row).trimmed();
            }
        }
        if (refused) {
            ++result.refused;
            continue;
        }
        if (unitCode.isEmpty() || !serial) {
            ++result.notFound;
            continue;
        }
        if (!ExecuteSql(QStringLiteral("update ") + table + QStringLiteral(" set ") +
                            assignments.join(QLatin1Char(',')) + QStringLiteral(" where xmls=? and qjbh=? and dwbm=?"),
                        values + QVariantList{*serial, qjbh, unitCode})) {
            result.message = QStringLiteral("导入Excel文件失败，第") + QString::number(row) +
                             QStringLiteral("行无法写入，未导入任何数据");
            result.updated = result.notFound = result.refused = 0;
            return result; // the transaction rolls back
        }
        // An UPDATE that matches no row still succeeds but affects nothing, and that is how
        // unknown projects are counted.
        if (LastRowsAffected() > 0)
            ++result.updated;
        else
            ++result.notFound;
        // Progress is reported every 100 rows. With 250 rows it reads 100 and then 200, and the
        // value set after the commit brings it to 250.
        if ((row - kFirstDataRow) % 100 == 99)
            progress.value(row - kFirstDataRow + 1);
    }
    if (!transaction.commit()) {
        result.message = QStringLiteral("导入Excel文件失败，未导入任何数据");
        result.updated = result.notFound = result.refused = 0;
        return result;
    }
    progress.value(qMax(1, lastRow - kFirstDataRow));
    result.ok = true;
    result.message = QStringLiteral("导入Excel文件成功！\n更新项目%1个，未找到项目%2个，金额不是数字而未导入%3个")
                         .arg(result.updated)
                         .arg(result.notFound)
                         .arg(result.refused);
    return result;
}

ReviewImportResult ImportReviewResultsFile(const QString &path, const QString &year, const ReportProgress &progress)
{
    Workbook book;
    if (!book.importExcel(path)) {
        ReviewImportResult result;
        result.message = QStringLiteral("无法读取Excel文件：") + book.errorString();
        return result;
    }
    return ImportReviewResults(book.sheet(0), year, progress);
}

} // namespace kv
