/*
 * Supplies the fixed layout shared by package writer and reader: the upward package's six sheets
 * in order with their tables and row order keys, the survey package's single sheet, history sheet
 * labels and the year parsed back from them, and the data type codes. A column's SQLite declared
 * type is mapped to a code by substring tests. typeFits combines that mapping with the two known
 * code sets, so a receiving column whose type maps to a numeric code accepts only numeric codes,
 * while a text column accepts any known code.
 */
#include "exchange/PackageLayout.h"

#include <QRegularExpression>
#include <QSet>

namespace kv {

const QList<PackageTable> &PackageLayout::upwardTables()
{
    // Built once on first call and returned by reference, so callers index it by sheet position.
    // Only the unit sheet at index 0 is not per-year.
    static const QList<PackageTable> tables = {
        {QStringLiteral("单位信息"), QStringLiteral("tbldw"), false, QStringLiteral("DWBM")},
        {QStringLiteral("项目表"), QStringLiteral("TBLXM"), true, QStringLiteral("DWBM,XMLS")},
        {QStringLiteral("申请理由"), QStringLiteral("TBLLY"), true, QStringLiteral("DWBM")},
        {QStringLiteral("同级档案审核意见"), QStringLiteral("TBLTJDASHYJ"), true, QStringLiteral("DWBM")},
        {QStringLiteral("同级财政审核意见"), QStringLiteral("TBLTJCZSHYJ"), true, QStringLiteral("DWBM")},
        {QStringLiteral("备注表"), QStringLiteral("TBLBZ"), true, QStringLiteral("DWBM,BM")},
    };
    return tables;
}

PackageTable PackageLayout::surveyTable()
{
    // Same table as upward sheet 1 but not per-year, so the survey sheet goes into TBLXM without a
    // year suffix.
    return {QStringLiteral("项目表"), QStringLiteral("TBLXM"), false, QStringLiteral("DWBM,XMLS")};
}

QString PackageLayout::historyLabel(const QString &year)
{
    return year + QStringLiteral("年历史信息");
}

QString PackageLayout::historyYear(const QString &label)
{
    // Anchored pattern: exactly four ASCII digits and then the suffix. "2007年历史信息" gives "2007";
    // "07年历史信息" gives an empty string.
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})年历史信息$"));
    const auto m = re.match(label);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString PackageLayout::typeCode(const QString &declaredType)
{
    // Tests run in order and the first match wins: "INTEGER" gives "3", "DECIMAL(10,2)" gives
    // "131", "MEMO" gives "203", and "VARCHAR" or an empty type gives "202".
    const QString t = declaredType.trimmed().toUpper();
    if (t.contains(QLatin1String("INT")))
        return QStringLiteral("3");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")) ||
        t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC")))
        return QStringLiteral("131");
    if (t.contains(QLatin1String("MEMO")) || t.contains(QLatin1String("LONGTEXT")) || t.contains(QLatin1String("CLOB")))
        return QStringLiteral("203");
    return QStringLiteral("202");
}

namespace {

// Data type codes of the numeric kinds and of the text kinds (dates travel as text).
const QSet<QString> &numericCodes()
{
    static const QSet<QString> codes = {
        QStringLiteral("2"),  QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("5"),   QStringLiteral("6"),
        QStringLiteral("11"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("17"),  QStringLiteral("18"),
        QStringLiteral("19"), QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("131"), QStringLiteral("139")};
    return codes;
}

const QSet<QString> &textCodes()
{
    static const QSet<QString> codes = {QStringLiteral("7"),   QStringLiteral("8"),   QStringLiteral("129"),
                                        QStringLiteral("130"), QStringLiteral("133"), QStringLiteral("134"),
                                        QStringLiteral("135"), QStringLiteral("200"), QStringLiteral("201"),
                                        QStringLiteral("202"), QStringLiteral("203")};
    return codes;
}

} // namespace

bool PackageLayout::isNumericTypeCode(const QString &code)
{
    // Only the two codes typeCode() produces for numbers; numericCodes() is the wider set accepted
    // from a package.
    return code == QLatin1String("3") || code == QLatin1String("131");
}

bool PackageLayout::isKnownTypeCode(const QString &code)
{
    return numericCodes().contains(code) || textCodes().contains(code);
}

bool PackageLayout::typeFits(const QString &code, const QString &declaredType)
{
    if (!isKnownTypeCode(code))
        return false;
    // Example: code "202" into an INTEGER column: typeCode gives "3", which is numeric, and "202"
    // is not in numericCodes, so the result is false.
    return !isNumericTypeCode(typeCode(declaredType)) || numericCodes().contains(code);
}

} // namespace kv
