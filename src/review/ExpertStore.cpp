/*
 * Stores experts in tblzj and the divisions each may review in tblzjqx. DeleteExpert and
 * SaveExpertPermission each open a Transaction and reach commit only when every statement before
 * it succeeded. The user name test and the permission read are single queries without a
 * transaction.
 */
#include "review/ExpertStore.h"

#include "core/Database.h"

namespace kv {

bool ExpertUserNameTaken(const QString &userName, const QString &exceptCode)
{
    Recordset rs;
    // A failing query counts as taken, so a save is refused rather than risking a duplicate user
    // name.
    if (!OpenRecordset(rs, QStringLiteral("select zjbm from tblzj where yhm=?"), {userName.trimmed()}))
        return true;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // With no exceptCode, any row counts; otherwise only rows that belong to a different
        // expert.
        if (exceptCode.trimmed().isEmpty() || rs.text(QStringLiteral("zjbm")).trimmed() != exceptCode.trimmed())
            return true;
    }
    return false;
}

bool DeleteExpert(const QString &expertCode, QString *error)
{
    Transaction transaction;
    // The permission row is deleted first; LastRowsAffected refers to the tblzj delete, so a
    // missing expert stops the chain before commit.
    const bool ok = ExecuteSql(QStringLiteral("delete from tblzjqx where zjbm=?"), {expertCode.trimmed()}) &&
                    ExecuteSql(QStringLiteral("delete from tblzj where zjbm=?"), {expertCode.trimmed()}) &&
                    LastRowsAffected() > 0 && transaction.commit();
    if (!ok && error)
        *error = LastDatabaseError().isEmpty() ? QStringLiteral("no such expert") : LastDatabaseError();
    return ok;
}

QString LoadExpertPermission(const QString &expertCode)
{
    const QVariant value =
        QueryValue(QStringLiteral("select xzqhbm from tblzjqx where zjbm=?"), {expertCode.trimmed()});
    // A missing row or a NULL value gives an empty string.
    return value.isNull() ? QString() : value.toString().trimmed();
}

bool SaveExpertPermission(const QString &expertCode, const QString &divisions, QString *error)
{
    Transaction transaction;
    Recordset rs;
    bool ok = OpenRecordset(rs, QStringLiteral("select zjbm from tblzjqx where zjbm=?"), {expertCode.trimmed()});
    if (ok) {
        // Inserts when the expert has no permission row yet and updates it otherwise; divisions
        // are stored exactly as passed in.
        ok = rs.isEmpty() ? ExecuteSql(QStringLiteral("insert into tblzjqx(zjbm,xzqhbm) values(?,?)"),
                                       {expertCode.trimmed(), divisions})
                          : ExecuteSql(QStringLiteral("update tblzjqx set xzqhbm=? where zjbm=?"),
                                       {divisions, expertCode.trimmed()});
    }
    ok = ok && transaction.commit();
    if (!ok && error)
        *error = LastDatabaseError();
    return ok;
}

} // namespace kv
