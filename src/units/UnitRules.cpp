/*
 * Field table and save checks for the unit profile in tbldw, plus lookups used by the registry
 * window: existence, children, dependent data in other tables, ancestor walks and division names.
 * fields() declares the controls, captions and number kinds. addChecks adds per-column checks to a
 * RecordValidator and pulls the current add or modify state through the Context callback each time
 * a check runs. Lookups go through anyRow, which treats a query that fails to open as a hit. Kind
 * code "1" maps to 汇总, and any other code maps to 填报.
 */
#include "units/UnitRules.h"

#include "core/Database.h"
#include "core/Numbers.h"
#include "core/Recordset.h"

namespace kv {

namespace {

const QString kCode = QStringLiteral("dwbm");
const QString kDivision = QStringLiteral("xzqhbm");
const QString kUpper = QStringLiteral("sjdwbm");
const QString kBuildingArea = QStringLiteral("kfjzmj");
const QString kUsableArea = QStringLiteral("symj");
const QString kHoldings = QStringLiteral("gcdazl");
const QString kKeyArchives = QStringLiteral("gjzddas");
const QString kTopUpper = QStringLiteral("0");

Field text(const char *column, const char *control, const QString &caption, bool required = false)
{
    return {
        .column = QLatin1String(column), .control = QLatin1String(control), .caption = caption, .required = required};
}

// The four numbers are typed through the "int" filter; an empty one is saved as 0.
Field number(const char *column, const char *control, const QString &caption, FieldKind kind)
{
    // Both messages are the same caption-prefixed text, e.g. "使用面积请填写数字".
    const QString notNumber = caption + QStringLiteral("请填写数字");
    return {.column = QLatin1String(column),
            .control = QLatin1String(control),
            .caption = caption,
            .kind = kind,
            .keyFilter = {KeyFilter::Integer},
            .messages = {.notNumber = notNumber, .notWhole = notNumber}};
}

double numberOrZero(const QString &text)
{
    // Empty or unparseable text counts as 0, so with both fields empty each comparison is 0 > 0
    // and the check passes.
    return ParseDecimal(text.trimmed()).value_or(0.0);
}

bool anyRow(const QString &statement, const QVariantList &values, Db db = Db::Main)
{
    Recordset rs;
    // A query that cannot be read counts as a row: the caller then refuses rather than orphans.
    if (!OpenRecordset(rs, statement, values, db))
        return true;
    return !rs.isEmpty();
}

QStringList reportYears()
{
    QStringList years;
    Recordset rs;
    // An unreadable tblnd yields no years, and hasDependants then checks no year tables.
    if (OpenRecordset(rs, QStringLiteral("select dqnd from tblnd order by dqnd"))) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            years << rs.text(QStringLiteral("dqnd"));
    }
    return years;
}

} // namespace

FieldTable UnitRules::fields()
{
    // Code, name and upper unit are required; the other text fields and the four numbers are
    // optional.
    return {
        text("dwbm", "txtDWBM", QStringLiteral("单位编码"), true),
        text("dwmc", "TXTDWMC", QStringLiteral("单位名称"), true),
        // Both faults of the division are the registry's own checks: each offers the picker.
        text("xzqhbm", "TXTXZQH", QStringLiteral("行政区划")),
        text("sjdwbm", "TXTSJDWBM", QStringLiteral("上级单位编码"), true),
        text("fzr", "TXTFZR", QStringLiteral("负责人")),
        text("lxdh", "TXTLXDH", QStringLiteral("联系电话")),
        text("txdz", "TXTTXDZ", QStringLiteral("通讯地址")),
        text("dzyx", "TXTDZYX", QStringLiteral("电子邮箱")),
        number("kfjzmj", "TXTKFJZMJ", QStringLiteral("库房建筑面积"), FieldKind::Decimal),
        number("symj", "TXTSYMJ", QStringLiteral("使用面积"), FieldKind::Decimal),
        number("gcdazl", "TXTGCDAZL", QStringLiteral("馆藏档案总量"), FieldKind::Integer),
        number("gjzddas", "TXTGJZDDAS", QStringLiteral("Korvath数"), FieldKind::Integer),
    };
}

void UnitRules::addChecks(RecordValidator &validator, std::function<Context()> context,
                          std::function<void()> onDivisionFault)
{
    validator.addCheck(
        kCode,
        [context](const FieldTexts &texts) {
            const Context now = context();
            const QString code = texts.text(kCode).trimmed();
            // When adding, the typed code must be new. When modifying, an unchanged code passes,
            // while a changed one must be new and the stored code must have no dependants.
            if (now.adding)
                return exists(code) ? QStringLiteral("单位编码已存在") : QString();
            if (code == now.storedCode)
                return QString();
            if (exists(code))
                return QStringLiteral("单位编码已存在");
            // A new code would leave everything that refers to the old one behind.
            if (hasDependants(now.storedCode))
                return QStringLiteral("该单位已有下级单位或数据，不能修改单位编码");
            return QString();
        },
        kCode);
    validator.addCheck(
        kDivision,
        [onDivisionFault](const FieldTexts &texts) {
            const QString division = texts.text(kDivision).trimmed();
            QString message;
            if (division.isEmpty())
                message = QStringLiteral("行政区划不许空");
            else if (!anyRow(QStringLiteral("select xzqhbm from tblxzqh where xzqhbm=?"), {division}))
                message = QStringLiteral("行政区划编码错误");
            // The callback runs before the message is returned; the registry window queues its
            // picker, so the picker opens only after the message has been shown.
            if (!message.isEmpty() && onDivisionFault)
                onDivisionFault();
            return message;
        },
        kDivision);
    validator.addCheck(
        kUpper,
        [context](const FieldTexts &texts) {
            const Context now = context();
            const QString upper = texts.text(kUpper).trimmed();
            const QString code = texts.text(kCode).trimmed();
            // A top unit hangs under "0", which is no row of tbldw; it keeps that upper code.
            if (upper == kTopUpper && !now.adding && now.storedUpper == kTopUpper)
                return QString();
            // Only a unit already stored under "0" takes the shortcut above. A new unit, or one
            // being moved to "0", must name an existing tbldw row like any other upper code; a
            // failed query and an unknown code give the same message.
            Recordset rs;
            if (!OpenRecordset(rs, QStringLiteral("select dwlx from tbldw where dwbm=?"), {upper}) || rs.isEmpty())
                return QStringLiteral("上级单位编码不存在");
            if (rs.text(QStringLiteral("dwlx")).trimmed() != QLatin1String("1"))
                return QStringLiteral("上级单位必须是上级汇总单位");
            // upper == code catches the typed code itself, also when adding. When modifying,
            // isSelfOrBelow walks up from the proposed upper unit. Example: stored code 100 and
            // proposed upper 110, whose own upper is 100: the walk reaches 100, so the change is
            // refused.
            if (upper == code || (!now.adding && isSelfOrBelow(now.storedCode, upper)))
                return QStringLiteral("上级单位不能是本单位或其下级单位");
            return QString();
        },
        kUpper);
    validator.addCheck(
        kUsableArea,
        [](const FieldTexts &texts) {
            // Example: 使用面积 120 with 库房建筑面积 100 fails, while equal values pass.
            return numberOrZero(texts.text(kUsableArea)) > numberOrZero(texts.text(kBuildingArea))
                       ? QStringLiteral("使用面积不能大于库房建筑面积")
                       : QString();
        },
        kUsableArea);
    validator.addCheck(
        kKeyArchives,
        [](const FieldTexts &texts) {
            return numberOrZero(texts.text(kKeyArchives)) > numberOrZero(texts.text(kHoldings))
                       ? QStringLiteral("Korvath数不能大于馆藏档案总量")
                       : QString();
        },
        kKeyArchives);
}

QString UnitRules::divisionName(const QString &divisionCode)
{
    return QueryValue(QStringLiteral("select xzqhmc from tblxzqh where xzqhbm=?"), {divisionCode}).toString();
}

UnitDivision UnitRules::deriveDivision(const QString &divisionCode)
{
    const QString code = divisionCode.trimmed();
    const QString province = code.left(2) + QStringLiteral("0000");
    const QString city = code.left(4) + QStringLiteral("00");
    UnitDivision result;
    // "110000" is level 1. "110100" is level 2 with province "110000". "110105" is level 3 with
    // city "110100" and province "110000". Each name is looked up in tblxzqh.
    if (code.mid(2, 4) == QLatin1String("0000")) {
        result.level = 1;
        result.sheng = divisionName(code);
    } else if (code.mid(4, 2) == QLatin1String("00")) {
        result.level = 2;
        result.shi = divisionName(code);
        result.sheng = divisionName(province);
    } else {
        result.level = 3;
        result.xian = divisionName(code);
        result.shi = divisionName(city);
        result.sheng = divisionName(province);
    }
    return result;
}

bool UnitRules::exists(const QString &unitCode)
{
    return anyRow(QStringLiteral("select dwbm from tbldw where dwbm=?"), {unitCode});
}

bool UnitRules::hasChildren(const QString &unitCode)
{
    return anyRow(QStringLiteral("select dwbm from tbldw where sjdwbm=?"), {unitCode});
}

bool UnitRules::hasDependants(const QString &unitCode)
{
    // A failing query counts as a dependant here too. For each year listed in tblnd, a year table
    // is searched only when YearTable gives a non-empty name and that table exists.
    if (hasChildren(unitCode) || anyRow(QStringLiteral("select zjbm from tblzj where dwbm=?"), {unitCode}))
        return true;
    for (const QString &year : reportYears()) {
        for (const char *base : {"tblxm", "tblbz", "tblly", "tbltjdashyj", "tbltjczshyj"}) {
            const QString table = YearTable(QLatin1String(base), year);
            if (!table.isEmpty() && ObjectExists(table, QStringLiteral("TABLE")) &&
                anyRow(QStringLiteral("select dwbm from %1 where dwbm=?").arg(table), {unitCode}))
                return true;
        }
    }
    // The Survey database is consulted only while it is open; when it is closed, the result rests
    // on the main database alone.
    if (!IsOpen(Db::Survey))
        return false;
    return anyRow(QStringLiteral("select dwbm from tblxm where dwbm=?"), {unitCode}, Db::Survey) ||
           anyRow(QStringLiteral("select dwbm from tbldw where dwbm=?"), {unitCode}, Db::Survey);
}

bool UnitRules::isSelfOrBelow(const QString &unitCode, const QString &candidate)
{
    // Walks up from the candidate; a chain that loops ends after as many steps as there are units.
    QString current = candidate;
    // The unit count bounds the walk when a chain of upper units loops. Example: a candidate C
    // whose upper is U, checked for unit U: step 0 finds C different and moves to U, and step 1
    // matches, so the result is true.
    const int limit = QueryValue(QStringLiteral("select count(*) from tbldw")).toInt() + 1;
    // The walk also stops at "0" or at an empty upper, so a chain that reaches the top without
    // meeting unitCode returns false.
    for (int step = 0; step <= limit && !current.isEmpty() && current != kTopUpper; ++step) {
        if (current == unitCode)
            return true;
        current = QueryValue(QStringLiteral("select sjdwbm from tbldw where dwbm=?"), {current}).toString().trimmed();
    }
    return false;
}

QString UnitRules::kindCode(const QString &kindText)
{
    // Any text other than "汇总", including an empty one, maps to "0".
    return kindText == QStringLiteral("汇总") ? QStringLiteral("1") : QStringLiteral("0");
}

QString UnitRules::kindText(const QString &kindCode)
{
    return kindCode.trimmed() == QLatin1String("1") ? QStringLiteral("汇总") : QStringLiteral("填报");
}

} // namespace kv
