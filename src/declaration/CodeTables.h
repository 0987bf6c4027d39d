#pragma once
// The three code tables of the declaration and review: rescue methods (tblqjfs), review states (tblshzt) and the
// review reasons under each state (tblshly).
#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

enum class CodeTableKind
{
    RescueMethods,
    ReviewStates,
    ReviewReasons
};

// Whether another rescue method has this text (`exceptNumber`: the method being modified).
bool RescueMethodExists(const QString &text, std::optional<qint64> exceptNumber = std::nullopt);
// Every rescue method text, in the order of their numbers.
QStringList RescueMethodTexts();
// Deletes a review state together with every reason under it, in one transaction.
bool DeleteReviewState(qint64 stateNumber);

// The separator of several rescue methods in one text.
inline QString RescueMethodSeparator()
{
    return QStringLiteral("、");
}

} // namespace kv
