#pragma once
// The fields of an entry window: which column each edits, how it is shown, typed, checked and stored. One table
// serves the window's loading, saving, validation and the Excel exchange of the same records.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kv {

enum class FieldKind
{
    Text,
    Integer, // a whole number
    Decimal,
    Date, // yyyy-MM-dd
    Code  // "[code]name" as shown; the code part is stored
};

// What may be typed into the field (installed by the window as the numeric or pattern key filter).
struct KeyFilter
{
    enum Mode
    {
        None,
        Integer, // the numeric filter in mode "int"
        Decimal, // the numeric filter in mode "dbl"
        Pattern  // the pattern filter with `classes`
    };
    Mode mode = None;
    QString classes{};
};

// The message of each kind of fault. An empty text takes the default made from the field's caption.
struct FieldMessages
{
    QString empty{};
    QString notNumber{};
    QString notWhole{}; // a number with decimals in a whole-number field
    QString outOfRange{};
    QString tooLong{};
    QString badDate{};
};

// Which message table a check reports in: the window's own, or the import's.
enum class MessageSet
{
    Entry,
    Import
};

enum class FieldFault
{
    None,
    Empty,
    NotNumber,
    NotWhole,
    OutOfRange,
    TooLong,
    BadDate
};

struct Field
{
    QString column{};  // the table column
    QString control{}; // objectName of the widget that edits it
    QString caption{}; // as the messages name the field, without a colon
    FieldKind kind = FieldKind::Text;
    bool required = false;
    int maxLength = 0; // characters; 0: no limit
    std::optional<double> minimum{};
    std::optional<double> maximum{};
    int decimals = -1; // a Decimal is shown with this many decimals; -1: as the number reads
    KeyFilter keyFilter{};
    FieldMessages messages{};
    // The import's own messages; a field without them is imported as it stands, unchecked.
    std::optional<FieldMessages> importMessages{};
};

class FieldTable
{
public:
    FieldTable() = default;
    FieldTable(std::initializer_list<Field> fields) : m_fields(fields) {}
    explicit FieldTable(QList<Field> fields) : m_fields(std::move(fields)) {}

    int size() const { return int(m_fields.size()); }
    const Field &at(int index) const { return m_fields.at(index); }
    const QList<Field> &fields() const { return m_fields; }
    // Index of the field of a column, ignoring case; -1 when absent.
    int indexOf(const QString &column) const;
    QStringList columns() const;
    // Limits that are known only at run time (minimum amounts of the session).
    void setMinimum(const QString &column, std::optional<double> minimum);

    // The first fault of one field's text (trimmed first), in the order empty, number, whole, range, length, date.
    FieldFault fault(int index, const QString &text) const;
    // The message of a fault in the given message table.
    QString message(int index, FieldFault fault, MessageSet set = MessageSet::Entry) const;
    // Whether the field is checked at all in that message table.
    bool checkedIn(int index, MessageSet set) const;

    // The value a valid text is stored as: numbers as numbers (an empty optional number is NULL), texts as texts
    // (never NULL), a code as its code part.
    QVariant storedValue(int index, const QString &text) const;
    // The text a stored value is shown as in the window (decimals as the field asks) and in an exported sheet.
    QString shownText(int index, const QVariant &value) const;
    static QString plainText(const QVariant &value);

private:
    QList<Field> m_fields;
};

} // namespace kv
