/*
 * Runs the field table's checks and the window's added checks as one ordered pass. For each field
 * in table order, the field's own fault test runs when the field is checked in the message set,
 * then the added checks placed after that field. The checks placed after no field run last. The
 * first fault found ends the pass and names the column to focus.
 */
#include "core/entry/RecordValidator.h"

namespace kv {

FieldTexts::FieldTexts(std::initializer_list<std::pair<QString, QString>> texts)
{
    for (const auto &[column, text] : texts)
        set(column, text);
}

void RecordValidator::addCheck(const QString &focusColumn, Check check, const QString &afterColumn, MessageSet set)
{
    // A check placed after a column the table does not have runs after every field.
    const QString after = m_table.indexOf(afterColumn) >= 0 ? afterColumn : QString();
    m_checks.append({focusColumn, std::move(check), after, set});
}

std::optional<ValidationFailure> RecordValidator::runOwnChecks(const QString &afterColumn, const FieldTexts &texts,
                                                               MessageSet set) const
{
    for (const OwnCheck &own : m_checks) {
        // Checks of another message set or another place are skipped. Checks at the same place run
        // in the order they were added.
        if (own.set != set || own.afterColumn.compare(afterColumn, Qt::CaseInsensitive) != 0)
            continue;
        const QString message = own.check(texts);
        if (!message.isEmpty())
            return ValidationFailure{own.focusColumn, message};
    }
    return std::nullopt;
}

std::optional<ValidationFailure> RecordValidator::validate(const FieldTexts &texts, MessageSet set) const
{
    for (int i = 0; i < m_table.size(); ++i) {
        const QString &column = m_table.at(i).column;
        if (m_table.checkedIn(i, set)) {
            const FieldFault fault = m_table.fault(i, texts.text(column));
            if (fault != FieldFault::None)
                return ValidationFailure{column, m_table.message(i, fault, set)};
        }
        if (auto failure = runOwnChecks(column, texts, set))
            return failure;
    }
    return runOwnChecks(QString(), texts, set);
}

} // namespace kv
