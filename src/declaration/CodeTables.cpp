/*
 * Runs bound SQL against the code tables: the rescue method duplicate test, the list of rescue
 * method texts, and deleting a review state together with its reasons.
 */
#include "declaration/CodeTables.h"

#include "core/Database.h"
#include "core/Recordset.h"

namespace kv {

bool RescueMethodExists(const QString &text, std::optional<qint64> exceptNumber)
{
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select bm from tblqjfs where qjfs=?"), {text}))
        return true; // unreadable: refuse rather than duplicate
    // Example: text "X" is held by row 3. Modifying row 3 passes 3 and gets false; adding passes
    // nothing and gets true.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (!exceptNumber || rs.value(QStringLiteral("bm")).toLongLong() != *exceptNumber)
            return true;
    }
    return false;
}

QStringList RescueMethodTexts()
{
    QStringList texts;
    Recordset rs;
    if (OpenRecordset(rs, QStringLiteral("select qjfs from tblqjfs order by bm"))) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            texts << rs.text(QStringLiteral("qjfs"));
    }
    return texts;
}

bool DeleteReviewState(qint64 stateNumber)
{
    Transaction transaction;
    // Reasons are deleted first. The transaction commits only when exactly one state row went, so
    // an unknown number returns false.
    return transaction.isActive() && ExecuteSql(QStringLiteral("delete from tblshly where ztbm=?"), {stateNumber}) &&
           ExecuteSql(QStringLiteral("delete from tblshzt where ztbm=?"), {stateNumber}) && LastRowsAffected() == 1 &&
           transaction.commit();
}

} // namespace kv
