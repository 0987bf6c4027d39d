#pragma once
// Checks one record's field texts in the order of its field table and stops at the first fault, naming the field
// to focus and the message to show. The window's own checks (a duplicate key, a relation between two fields) run
// at their place in the same order.
#include "core/entry/FieldTable.h"

#include <QHash>
#include <functional>

namespace kv {

// The texts of one record's fields, by column (ignoring case).
class FieldTexts
{
public:
    FieldTexts() = default;
    FieldTexts(std::initializer_list<std::pair<QString, QString>> texts);
    void set(const QString &column, const QString &text) { m_texts.insert(column.toLower(), text); }
    QString text(const QString &column) const { return m_texts.value(column.toLower()); }
    bool contains(const QString &column) const { return m_texts.contains(column.toLower()); }

private:
    QHash<QString, QString> m_texts;
};

struct ValidationFailure
{
    QString column; // the field to focus
    QString message;
};

class RecordValidator
{
public:
    // Returns the message of a fault, or an empty text when the record passes.
    using Check = std::function<QString(const FieldTexts &texts)>;

    explicit RecordValidator(FieldTable table = {}) : m_table(std::move(table)) {}
    const FieldTable &table() const { return m_table; }
    FieldTable &table() { return m_table; }

    // Adds a check of the window's own, run in `set` right after the checks of the field `afterColumn` (after every
    // field when empty). A fault focuses `focusColumn`.
    void addCheck(const QString &focusColumn, Check check, const QString &afterColumn = {},
                  MessageSet set = MessageSet::Entry);

    // The first fault, or nothing when every check passes.
    std::optional<ValidationFailure> validate(const FieldTexts &texts, MessageSet set = MessageSet::Entry) const;

private:
    struct OwnCheck
    {
        QString focusColumn;
        Check check;
        QString afterColumn;
        MessageSet set;
    };
    std::optional<ValidationFailure> runOwnChecks(const QString &afterColumn, const FieldTexts &texts,
                                                  MessageSet set) const;

    FieldTable m_table;
    QList<OwnCheck> m_checks;
};

} // namespace kv
