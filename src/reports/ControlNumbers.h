#pragma once
// The control numbers of the divisions (tblkzs{year}: xzqhbm, kzs in 万元, kzbl): reading, saving as update or
// insert, deleting, checking typed values, the Excel import and the table of all control numbers. No widgets.
#include <QList>
#include <QString>
#include <optional>

namespace kv {

class Sheet;
class Workbook;

struct ControlNumber
{
    QString code;      // xzqhbm
    QString name;      // xzqhmc, when read with the division
    double number = 0; // kzs
    double ratio = 0;  // kzbl
};

class ControlNumberStore
{
public:
    // The store of one report year; an invalid year gives a store whose every operation fails.
    explicit ControlNumberStore(const QString &year);

    // Every control number with its division's name, by division code; false when the table cannot be read.
    bool list(QList<ControlNumber> *numbers) const;
    // The division's control number; nullopt when it has none (or the table cannot be read).
    std::optional<ControlNumber> find(const QString &code) const;
    // Updates the division's record, or inserts one when it has none, in one transaction.
    bool save(const ControlNumber &number) const;
    // Saves every record as save() does, all in one transaction: nothing is written unless everything is.
    bool saveAll(const QList<ControlNumber> &numbers) const;
    bool remove(const QString &code) const;

private:
    bool write(const ControlNumber &number) const;

    QString m_table;
};

// The first refusal of typed values, in the order the window checks them ("控制数不许空", "控制比例不许空",
// "控制数请填写数字", "控制比例请填写数字", then "请选择行政区划" without a division); "" when they may be
// saved, with the values in `number`.
QString CheckControlNumberInput(const QString &division, const QString &number, const QString &ratio,
                                ControlNumber *checked);

// Reads the rows of an imported worksheet: either three columns (division code, control number, ratio) or the
// exported table's four (name, code, control number, ratio), told apart by the column holding the first
// six-digit code. Rows before that one are headings unless their control-number cell holds a number; empty
// rows are skipped. Every code must be a division of tblxzqh and both numbers must be given and be numbers.
// False with the first fault in `error` ("第5行：…"); nothing is written either way.
bool ReadControlNumberSheet(const Sheet &sheet, QList<ControlNumber> *numbers, QString *error);

// Opens 控制数.cll into `book` and writes one row per control number of the year: name, code, number, ratio.
bool FillControlNumberTable(Workbook &book, const QString &year, QString *error = nullptr);

} // namespace kv
