/*
 * Exchanges a unit's project list and its basic profile with Excel workbooks. Export fills a
 * report template through FillDetailList with one row per project and a totals row, numbering each
 * project "unit-flag-serial". List import reads the workbook back in ListImport and replaces the
 * unit's projects of one kind (for rescue, also their texts) inside one transaction, which is
 * committed only when every row passed. Profile import checks four counts, then updates the unit
 * row and the application reason text in a transaction of its own. The run* functions wrap these
 * in the file dialogs, confirmation and messages.
 */
#include "declaration/ProjectExcel.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Numbers.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "declaration/ProjectListTemplates.h"
#include "reports/ReportTemplate.h"
#include "reports/UnitTableFill.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QSet>

namespace kv {

namespace {

const QString kExcelFilter = QStringLiteral("EXCEL文件 (*.xlsx *.xls)");
const QString kDialogTitle = QStringLiteral("选择文件夹");
const QString kImportFailed = QStringLiteral("转入Excel文件失败");
// Shown by runImport when the session has no application date yet.
const QString kNeedsReason = QStringLiteral("请先填写本年度项目申请理由");

// Creates the OUTFILE folder under the home path if needed, then returns the file's path inside
// it.
QString outFile(const QString &name)
{
    QDir().mkpath(HomePath(QStringLiteral("OUTFILE")));
    return HomePath(QStringLiteral("OUTFILE/") + name);
}

// The first fault of a whole number as the import names it: empty, not a number, with decimals. An empty
// `emptyMessage` lets an empty cell pass.
QString wholeNumberFault(const QString &text, const QString &emptyMessage, const QString &notNumber,
                         const QString &notWhole)
{
    // Each check runs only when the previous one passed, so a cell yields at most one message.
    if (text.isEmpty())
        return emptyMessage;
    if (!ParseDecimal(text))
        return notNumber;
    if (!ParseWholeNumber(text))
        return notWhole;
    return {};
}

QVariant wholeOrNull(const QString &text)
{
    const std::optional<qint64> value = ParseWholeNumber(text);
    // A failed parse is bound as a NULL of the column's type rather than an untyped value.
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
}

QVariant decimalOrNull(const QString &text)
{
    const std::optional<double> value = ParseDecimal(text);
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

// One workbook row of a project list, read as text (trimmed).
class SheetRow
{
public:
    // Cells are read from sheet 0 in (column, row) order.
    SheetRow(const Workbook &book, int row) : m_book(book), m_row(row) {}
    QString operator()(int column) const { return m_book.cellText(column, m_row, 0).trimmed(); }

private:
    const Workbook &m_book;
    int m_row;
};

// Reads and writes the project rows of one import inside the caller's transaction.
class ListImport
{
public:
    ListImport(Workbook &book, ProjectKind kind, QString unit, const QString &year)
        : m_book(book), m_kind(kind), m_unit(std::move(unit)), m_flag(ProjectExcel::flag(kind)),
          m_projects(YearTable(QStringLiteral("tblxm"), year)), m_texts(YearTable(QStringLiteral("tblbz"), year))
    {
    }

    bool run(QString *message)
    {
        // Old rows are deleted before any row is read; only the caller's commit makes this
        // permanent.
        if (m_projects.isEmpty() || !deleteOldData())
            return false;
        // The last two rows of the sheet are not read, and each row's full text comes from the
        // sheet's last column.
        const int lastRow = m_book.rowCount(0) - 2;
        const int textColumn = m_book.columnCount(0) - 1;
        for (int r = ProjectExcel::FirstProjectRow; r <= lastRow; ++r) {
            const SheetRow cell(m_book, r);
            // A row without a name is skipped wherever it occurs, not only at the end.
            if (cell(ProjectExcel::NameColumn).isEmpty())
                continue;
            QString fault = checkRow(cell);
            if (!fault.isEmpty()) {
                *message = QStringLiteral("Excel导入文件中第") + QString::number(r) + fault;
                return false;
            }
            // checkRow has already proved that this serial parses as a whole number.
            const qint64 serial = *ParseWholeNumber(ProjectExcel::serialOfNumber(cell(1), m_unit, m_flag));
            // A serial repeated within the file, or an amount the columns cannot hold, fails the
            // whole import with only a log line, so the caller shows just its general failure
            // message.
            if (m_serials.contains(serial) || !otherNumbersRead(cell)) {
                qWarning().noquote() << "import row" << r << "repeats serial" << serial << "or holds a bad number";
                return false;
            }
            m_serials.insert(serial);
            // The serial is recorded before the insert, so a later row repeating it is caught.
            if (!insertProject(cell, serial, cell(textColumn)))
                return false;
        }
        return true;
    }

private:
    // Texts go first, because their identifiers are found through the project rows deleted next.
    bool deleteOldData()
    {
        // Protection texts stay in the note table; rescue texts go with their projects.
        if (m_kind == ProjectKind::Rescue &&
            !ExecuteSql(QStringLiteral("delete from ") + m_texts +
                            QStringLiteral(" where dwbm=? and bm in (select qjgznr from ") + m_projects +
                            QStringLiteral(" where dwbm=? and qjbh=?)"),
                        {m_unit, m_unit, m_flag}))
            return false;
        return ExecuteSql(QStringLiteral("delete from ") + m_projects + QStringLiteral(" where dwbm=? and qjbh=?"),
                          {m_unit, m_flag});
    }

    QString checkRow(const SheetRow &cell) const
    {
        // Column 1 holds the project number; it is reduced to the serial the same way
        // setProjectKey does it.
        const QString serial = ProjectExcel::serialOfNumber(cell(1), m_unit, m_flag);
        if (serial.isEmpty())
            return QStringLiteral("行数据请填写项目流水号");
        if (!ParseDecimal(serial))
            return QStringLiteral("行数据的项目流水号请填写数字");
        // A dot is refused before the whole-number parse is consulted.
        if (serial.contains(QLatin1Char('.')) || !ParseWholeNumber(serial))
            return QStringLiteral("行数据的项目流水号请填写整数");
        QString fault = m_kind == ProjectKind::Rescue ? checkRescue(cell) : checkProtection(cell);
        // The central amount is checked last, and only when the kind-specific checks passed.
        return fault.isEmpty() ? checkCentral(cell(7)) : fault;
    }

    static QString checkRescue(const SheetRow &cell)
    {
        // For rescue, the quantity in column 5 and the period in column 10 must both be present
        // whole numbers.
        QString fault = wholeNumberFault(cell(5), QStringLiteral("行数据的抢救数量不许空"),
                                         QStringLiteral("行数据的抢救数量请填写数字"),
                                         QStringLiteral("行数据的抢救数量请填写整数"));
        if (fault.isEmpty())
            fault = wholeNumberFault(cell(10), QStringLiteral("行数据的实施周期不许空"),
                                     QStringLiteral("行数据的实施周期请填写数字"),
                                     QStringLiteral("行数据的实施周期请填写整数"));
        return fault;
    }

    static QString checkProtection(const SheetRow &cell)
    {
        QString fault = wholeNumberFault(cell(3), QStringLiteral("行数据的净增保护容量不许空"),
                                         QStringLiteral("行数据的净增保护容量请填写数字"),
                                         QStringLiteral("行数据的净增保护容量请填写整数"));
        if (fault.isEmpty())
            fault = wholeNumberFault(cell(4), QString(), QStringLiteral("行数据的建造特长库面积请填写数字"),
                                     QStringLiteral("行数据的建造特长库面积请填写整数"));
        if (fault.isEmpty())
            fault = wholeNumberFault(cell(5), QStringLiteral("行数据的购置装具或设备不许空"),
                                     QStringLiteral("行数据的购置装具或设备请填写数字"),
                                     QStringLiteral("行数据的购置装具或设备请填写整数"));
        return fault;
    }

    static QString checkCentral(const QString &text)
    {
        if (text.isEmpty())
            return QStringLiteral("行数据的申请经费中央财政不许空");
        const std::optional<double> amount = ParseDecimal(text);
        if (!amount)
            return QStringLiteral("行数据的申请经费中央财政请填写数字");
        const double minimum = Session().AmountLimits[0];
        // With a minimum of 5, a cell holding 4 is refused with a message ending in "5万元"; a
        // minimum of 0 or less sets no bound.
        if (minimum > 0 && *amount < minimum)
            return QStringLiteral("行数据的申请经费中央财政不能小于") + numberText(minimum) + QStringLiteral("万元");
        return {};
    }

    // The provincial and other amounts and the protection period have no row message of their own; a value the
    // column cannot hold fails the import as a whole.
    bool otherNumbersRead(const SheetRow &cell) const
    {
        // Columns 8 and 9 must both parse as decimals.
        if (!ParseDecimal(cell(8)) || !ParseDecimal(cell(9)))
            return false;
        // A rescue period was already checked in checkRescue; a protection period may be empty.
        return m_kind == ProjectKind::Rescue || cell(10).isEmpty() || ParseWholeNumber(cell(10));
    }

    bool insertProject(const SheetRow &cell, qint64 serial, const QString &fullText)
    {
        // Each row gets a new text identifier, even when its text cell is empty.
        const QString id = NewTextId();
        const QVariant central = decimalOrNull(cell(7));
        const QVariant provincial = decimalOrNull(cell(8));
        const QVariant other = decimalOrNull(cell(9));
        bool inserted = false;
        // Rescue rows take the method from column 3, the short content from column 4 and the
        // quantity from column 5. Each amount is written twice, as applied and as approved.
        if (m_kind == ProjectKind::Rescue) {
            inserted = ExecuteSql(QStringLiteral("insert into ") + m_projects +
                                      QStringLiteral("(xmls,QJBH,DWBM,XMMC,SQSJ,QJFS,SL,ZYSBJF,SJSBJF,QTJF,SJHDZYJF,"
                                                     "SJHDSJJF,SJHDQTJF,SSZQ,QJGZNRJJ,QJGZNR) "
                                                     "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                  {serial, m_flag, m_unit, cell(2), Session().ApplicationDate, cell(3),
                                   wholeOrNull(cell(5)), central, provincial, other, central, provincial, other,
                                   wholeOrNull(cell(10)), cell(4), id.toLongLong()});
        } else {
            // Protection rows take counts from columns 3 to 5 and the short content from column
            // 11. The amounts are doubled the same way as for rescue.
            inserted = ExecuteSql(QStringLiteral("insert into ") + m_projects +
                                      QStringLiteral("(xmls,QJBH,DWBM,XMMC,SQSJ,SL,TCKMJ,ZJSB,ZYSBJF,SJSBJF,QTJF,"
                                                     "SJHDZYJF,SJHDSJJF,SJHDQTJF,SSZQ,QJGZNRJJ,QJGZNR) "
                                                     "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                  {serial, m_flag, m_unit, cell(2), Session().ApplicationDate, wholeOrNull(cell(3)),
                                   decimalOrNull(cell(4)), wholeOrNull(cell(5)), central, provincial, other, central,
                                   provincial, other, wholeOrNull(cell(10)), cell(11), id.toLongLong()});
        }
        if (!inserted)
            return false;
        // A note row is added only for a non-empty text; the project keeps its new identifier
        // either way.
        return fullText.isEmpty() ||
               ExecuteSql(QStringLiteral("insert into ") + m_texts + QStringLiteral("(bm,dwbm,bz) values(?,?,?)"),
                          {id.toLongLong(), m_unit, fullText});
    }

    Workbook &m_book;
    ProjectKind m_kind;
    QString m_unit;
    QString m_flag;
    QString m_projects;
    QString m_texts;
    QSet<qint64> m_serials;
};

// The profile cells of the basic situation workbook (column, row).
struct ProfileNumber
{
    int column;
    int row;
    QString name; // as the messages name it
};

// An empty profile cell passes, a filled one must be a whole number of at least 0.
QString checkProfileNumber(const Workbook &book, const ProfileNumber &field)
{
    const QString text = book.cellText(field.column, field.row, 0).trimmed();
    const QString prefix = QStringLiteral("Excel导入文件中的") + field.name;
    QString fault =
        wholeNumberFault(text, QString(), prefix + QStringLiteral("请填写数字"), prefix + QStringLiteral("请填写整数"));
    // Reaching this with a non-empty text means the whole-number parse already succeeded.
    if (fault.isEmpty() && !text.isEmpty() && *ParseWholeNumber(text) < 0)
        fault = prefix + QStringLiteral("不能小于0");
    return fault;
}

} // namespace

// Exported numbers read "unit-flag-serial"; a number typed without separators may still begin with the unit code
// and the flag.
QString ProjectExcel::serialOfNumber(const QString &number, const QString &unit, const QString &flag)
{
    // The part after the last dash wins, so "U01-0-7" gives "7". Without a dash, the unit+flag
    // prefix is cut only when something follows it, so "U0107" gives "7" but "U010" stays as it
    // is.
    const QString trimmed = number.trimmed();
    const qsizetype dash = trimmed.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0)
        return trimmed.mid(dash + 1).trimmed();
    const QString prefix = unit + flag;
    if (trimmed.size() > prefix.size() && trimmed.startsWith(prefix, Qt::CaseInsensitive))
        return trimmed.mid(prefix.size());
    return trimmed;
}

QString ProjectExcel::templateName(ProjectKind kind)
{
    return kind == ProjectKind::Rescue ? RescueDetailTemplate : ProtectionDetailTemplate;
}

QString ProjectExcel::defaultPath(ProjectKind kind)
{
    return outFile(kind == ProjectKind::Rescue ? QStringLiteral("Korvath抢救明细项目表.xlsx")
                                               : QStringLiteral("Korvath保护明细项目表.xlsx"));
}

QString ProjectExcel::profileDefaultPath()
{
    return outFile(QStringLiteral("申请单位和项目基本情况表.xlsx"));
}

bool ProjectExcel::fillDetailTable(Workbook &book, ProjectKind kind, const QString &unit, const QString &year,
                                   QString *error)
{
    const QString projects = YearTable(QStringLiteral("tblxm"), year);
    const QString texts = YearTable(QStringLiteral("tblbz"), year);
    // Nothing is filled when the year has no project table or the template cannot be opened.
    if (projects.isEmpty() || !ReportTemplate::open(book, templateName(kind), TemplateStyle::UnitTable, error))
        return false;
    const QString flag = ProjectExcel::flag(kind);

    // The full texts of the unit, read once rather than once per row.
    QHash<qint64, QString> fullTexts;
    Recordset textRows;
    if (OpenRecordset(textRows, QStringLiteral("select bm, bz from ") + texts + QStringLiteral(" where dwbm=?"),
                      {unit})) {
        // The texts of every identifier of the unit are collected, keyed by identifier.
        for (textRows.moveFirst(); !textRows.eof(); textRows.moveNext())
            fullTexts.insert(textRows.value(QStringLiteral("bm")).toLongLong(), textRows.text(QStringLiteral("bz")));
    }
    // A NULL identifier, or one without a note row, leaves the cell empty.
    const auto fullText = [fullTexts](const Recordset &r) -> QVariant {
        if (r.isNull(QStringLiteral("QJGZNR")))
            return {};
        const auto found = fullTexts.constFind(r.value(QStringLiteral("QJGZNR")).toLongLong());
        return found == fullTexts.constEnd() ? QVariant() : QVariant(*found);
    };
    const auto number = [](const Recordset &r) -> QVariant {
        return r.text(QStringLiteral("DWBM")) + QLatin1Char('-') + r.text(QStringLiteral("QJBH")) + QLatin1Char('-') +
               r.text(QStringLiteral("xmls"));
    };

    QList<FieldRule> rows = {
        FieldRule::computed(QStringLiteral("【TBLXM!BH】"), ValueKind::Text, number).kept(),
        FieldRule::number(QStringLiteral("【TBLXM!SL】"), QStringLiteral("SL"), 0),
        FieldRule::number(QStringLiteral("【GS!HHJ】"), QStringLiteral("hj")),
        FieldRule::number(QStringLiteral("【TBLXM!ZYSBJF】"), QStringLiteral("ZYSBJF")),
        FieldRule::number(QStringLiteral("【TBLXM!SJSBJF】"), QStringLiteral("SJSBJF")),
        FieldRule::number(QStringLiteral("【TBLXM!QTJF】"), QStringLiteral("QTJF")),
        FieldRule::text(QStringLiteral("【TBLXM!SSZQ】"), QStringLiteral("SSZQ")),
        FieldRule::computed(QStringLiteral("【GZNRXX】"), ValueKind::Text, fullText),
    };
    QList<FieldRule> totals = {
        FieldRule::number(QStringLiteral("【GS!SUM(SL)】"), QStringLiteral("sl"), 0),
        FieldRule::number(QStringLiteral("【GS!SUM(ZYSBJF+SJSBJF+QTJF)】"), QStringLiteral("hjjf")),
        FieldRule::number(QStringLiteral("【GS!SUM(ZYSBJF)】"), QStringLiteral("zysbjf")),
        FieldRule::number(QStringLiteral("【GS!SUM(SJSBJF)】"), QStringLiteral("sjsbjf")),
        FieldRule::number(QStringLiteral("【GS!SUM(QTJF)】"), QStringLiteral("qtjf")),
    };
    // Protection adds the area and equipment sums to the totals query.
    QString sums = QStringLiteral("sum(sl) as sl,");
    if (kind == ProjectKind::Rescue) {
        rows << FieldRule::text(QStringLiteral("【TBLXM!GZNR】"), QStringLiteral("QJGZNRJJ")).trimmed().kept().fitted()
             << FieldRule::text(QStringLiteral("【TBLXM!XMMC】"), QStringLiteral("XMMC"))
             << FieldRule::text(QStringLiteral("【TBLXM!QJFS】"), QStringLiteral("QJFS")).fitted();
    } else {
        rows << FieldRule::text(QStringLiteral("【TBLXM!XMMC】"), QStringLiteral("XMMC")).fitted()
             << FieldRule::number(QStringLiteral("【TBLXM!TCKMJ】"), QStringLiteral("TCKMJ"))
             << FieldRule::number(QStringLiteral("【TBLXM!ZJSB】"), QStringLiteral("ZJSB"))
             << FieldRule::text(QStringLiteral("【GZNRJJ】"), QStringLiteral("QJGZNRJJ"));
        totals << FieldRule::number(QStringLiteral("【GS!SUM(TCKMJ)】"), QStringLiteral("tckmj"))
               << FieldRule::number(QStringLiteral("【GS!SUM(ZJSB)】"), QStringLiteral("zjsb"));
        sums += QStringLiteral("sum(tckmj) as tckmj,sum(zjsb) as zjsb,");
    }
    DetailListReport report;
    report.list = {QStringLiteral("select *,(ZYSBJF + SJSBJF + QTJF) as hj from ") + projects +
                       QStringLiteral(" where dwbm=? and qjbh=? order by xmls"),
                   {unit, flag}};
    report.rowFields = FieldSet(rows);
    // The rescue template hides one trailing column, the protection template two.
    report.hiddenTrailingColumns = kind == ProjectKind::Rescue ? 1 : 2;
    report.totals = {QStringLiteral("select ") + sums +
                         QStringLiteral("sum(zysbjf) as zysbjf,sum(sjsbjf) as sjsbjf,sum(qtjf) as qtjf,"
                                        "(sum(zysbjf)+sum(sjsbjf)+sum(qtjf)) as hjjf from ") +
                         projects + QStringLiteral(" where dwbm=? and qjbh=?"),
                     {unit, flag}};
    report.totalsFields = FieldSet(totals);
    // Only a failed query counts as failure; any other fill status is success.
    if (FillDetailList(book, report) == FillStatus::QueryFailed) {
        if (error)
            *error = LastDatabaseError();
        return false;
    }
    return true;
}

bool ProjectExcel::exportList(Workbook &book, ProjectKind kind, const QString &unit, const QString &year,
                              const QString &path)
{
    QString error;
    if (!fillDetailTable(book, kind, unit, year, &error)) {
        qWarning().noquote() << "detail table not filled:" << error;
        return false;
    }
    // The workbook reports a successful export as 1.
    return book.exportExcel(path) == 1;
}

bool ProjectExcel::importList(Workbook &book, ProjectKind kind, const QString &path, const QString &unit,
                              const QString &year, QString *message)
{
    // The message is cleared first, so a caller can tell a row message from a failure that has
    // none.
    message->clear();
    if (book.importExcel(path) != 1)
        return false;
    Transaction tx;
    if (!tx.isActive())
        return false;
    // The import runs inside the transaction above and is committed only when every row succeeded.
    ListImport import(book, kind, unit, year);
    return import.run(message) && tx.commit();
}

bool ProjectExcel::importProfile(Workbook &book, const QString &path, const QString &unit, const QString &year,
                                 QString *message)
{
    message->clear();
    const QString reasons = YearTable(QStringLiteral("tblly"), year);
    const QString texts = YearTable(QStringLiteral("tblbz"), year);
    if (reasons.isEmpty() || book.importExcel(path) != 1)
        return false;
    const auto cell = [&book](int column, int row) { return book.cellText(column, row, 0).trimmed(); };
    // The unit name in cell (2,4) is required before anything else is checked.
    if (cell(2, 4).isEmpty())
        return *message = QStringLiteral("Excel导入文件中的单位名称不许空"), false;
    const ProfileNumber building{2, 7, QStringLiteral("库房建筑面积")};
    const ProfileNumber usable{6, 7, QStringLiteral("其中使用面积")};
    const ProfileNumber holdings{2, 8, QStringLiteral("馆藏档案总量")};
    const ProfileNumber keyArchives{6, 8, QStringLiteral("Korvath数")};
    const auto value = [&cell](const ProfileNumber &f) { return ParseWholeNumber(cell(f.column, f.row)); };
    // The area pair is checked and compared before the holdings pair. Each comparison runs only
    // when both values are present: building 100 with usable 120 is refused.
    for (const ProfileNumber &field : {building, usable}) {
        if (QString fault = checkProfileNumber(book, field); !fault.isEmpty())
            return *message = fault, false;
    }
    if (value(building) && value(usable) && *value(usable) > *value(building))
        return *message = QStringLiteral("使用面积不能大于库房建筑面积"), false;
    for (const ProfileNumber &field : {holdings, keyArchives}) {
        if (QString fault = checkProfileNumber(book, field); !fault.isEmpty())
            return *message = fault, false;
    }
    if (value(holdings) && value(keyArchives) && *value(keyArchives) > *value(holdings))
        return *message = QStringLiteral("Korvath数不能大于馆藏档案总量"), false;

    Transaction tx;
    if (!tx.isActive())
        return false;
    // An empty profile count is written as 0.
    const auto orZero = [&value](const ProfileNumber &f) { return QVariant(value(f).value_or(0)); };
    if (!ExecuteSql(QStringLiteral("update tbldw set dwmc=?,fzr=?,txdz=?,lxdh=?,dzyx=?,kfjzmj=?,symj=?,gcdazl=?,"
                                   "gjzddas=? where dwbm=?"),
                    {cell(2, 4), cell(2, 5), cell(5, 5), cell(2, 6), cell(5, 6), orZero(building), orZero(usable),
                     orZero(holdings), orZero(keyArchives), unit}))
        return false;
    // The application reason, saved as the reason window saves it. An empty cell leaves the reason as it is.
    const QString reason = book.cellText(2, 9, 0);
    bool newReason = false;
    if (!reason.trimmed().isEmpty()) {
        // An existing reason keeps its text identifier. A new one gets a fresh identifier and a
        // reason row dated today in yyyyMMdd form.
        QVariant id =
            QueryValue(QStringLiteral("select gznr from ") + reasons + QStringLiteral(" where dwbm=?"), {unit});
        newReason = id.isNull();
        if (newReason)
            id = NewTextId().toLongLong();
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        if (!ExecuteSql(QStringLiteral("delete from ") + texts + QStringLiteral(" where bm=? and dwbm=?"),
                        {id, unit}) ||
            !ExecuteSql(QStringLiteral("insert into ") + texts + QStringLiteral("(bm,dwbm,bz) values(?,?,?)"),
                        {id, unit, reason}) ||
            (newReason &&
             !ExecuteSql(QStringLiteral("insert into ") + reasons + QStringLiteral("(dwbm,gznr,sqsj) values(?,?,?)"),
                         {unit, id, today})))
            return false;
    }
    if (!tx.commit())
        return false;
    // The session date changes only after the commit and only for the logged-in unit; it lets
    // runImport's reason check pass.
    if (newReason && unit == Session().CurrentUnitCode)
        Session().ApplicationDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    return true;
}

ExcelOutcome ProjectExcel::runExport(Workbook &book, ProjectKind kind, const QString &unit, const QString &year)
{
    // Cancelling the dialog returns NotRun without a message.
    const QString path = Interaction::instance()->saveFileName(kDialogTitle, defaultPath(kind), kExcelFilter);
    if (path.isEmpty())
        return ExcelOutcome::NotRun;
    const bool ok = exportList(book, kind, unit, year, path);
    ShowMessage(ok ? QStringLiteral("成功转出Excel文件") : QStringLiteral("转出Excel文件失败"), ok ? 1 : 0);
    return ok ? ExcelOutcome::Done : ExcelOutcome::Failed;
}

ExcelOutcome ProjectExcel::runImport(Workbook &book, ProjectKind kind)
{
    // Projects are declared only after this year's application reason, however the import is reached.
    if (Session().ApplicationDate.isEmpty()) {
        ShowMessage(kNeedsReason, 0);
        return ExcelOutcome::NotRun;
    }
    const QString path = Interaction::instance()->openFileName(kDialogTitle, defaultPath(kind), kExcelFilter);
    if (path.isEmpty() || !AskYesNo(QStringLiteral("转入Excel数据将覆盖原始数据,是否继续?")))
        return ExcelOutcome::NotRun;
    QString message;
    // List imports always write the logged-in unit's projects of the session year.
    if (!importList(book, kind, path, Session().CurrentUnitCode, Session().CurrentYear, &message)) {
        // A row message, when there is one, is shown before the general failure message.
        if (!message.isEmpty())
            ShowMessage(message, 0);
        ShowMessage(kImportFailed, 0);
        return ExcelOutcome::Failed;
    }
    QString done = QStringLiteral("成功转入Excel文件数据");
    // Rescue imports add a reminder about linking the imported projects to check-up projects
    // before data can be reported.
    if (kind == ProjectKind::Rescue)
        done += QStringLiteral(
            "\n\n请用户在导入后手动进行修改抢救项目（不包括征集）与清查项目关系一项，如未修改将不能进行数据上报!");
    ShowMessage(done, 1);
    return ExcelOutcome::Done;
}

// Profile counterpart of runImport, without the application-reason precondition; it returns true
// only after a committed import.
bool ProjectExcel::runProfileImport(Workbook &book)
{
    const QString path = Interaction::instance()->openFileName(kDialogTitle, profileDefaultPath(), kExcelFilter);
    if (path.isEmpty() || !AskYesNo(QStringLiteral("转入Excel数据将覆盖原始数据,是否继续?")))
        return false;
    QString message;
    if (!importProfile(book, path, Session().CurrentUnitCode, Session().CurrentYear, &message)) {
        if (!message.isEmpty())
            ShowMessage(message, 0);
        ShowMessage(kImportFailed, 0);
        return false;
    }
    ShowMessage(QStringLiteral("成功转入Excel文件数据"), 1);
    return true;
}

} // namespace kv
