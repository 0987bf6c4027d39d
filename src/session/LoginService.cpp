/*
 * Checks unit and reviewing-user logins against the main database, writes the resulting identity
 * into the session, changes passwords, and copies a unit's row and its division into the survey
 * database. Each login gathers everything into a LoginIdentity and calls applyIdentity only after
 * every query has succeeded, so a refused or failed login leaves the session as it was. Typed
 * input always passes through cleanInput first. A failed query returns a default-constructed
 * LoginOutcome, unlike a refusal, which carries a message and the field to correct.
 */
#include "session/LoginService.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Recordset.h"
#include "core/Session.h"
#include "core/Settings.h"

namespace kv {

namespace {

// What a successful login writes into the session, gathered before anything is written.
struct LoginIdentity
{
    // 0 marks a unit login and 1 a reviewing user; changePassword treats 0 as a unit and anything
    // else as a user.
    qint16 loginKind = 0;
    QString unitCode;
    QString unitName;
    QString divisionCode;
    QString divisionName;
    QString province;
    QString city;
    QString county;
    qint16 planCategory = 0;
    QString applicationDate;
    QString userName;
    QString expertCode;
    QString userUnitCode;
    QString expertDivisionCode;
};

// Every session field is written, empty ones included, so a login clears what an earlier login of
// the other kind left; clearLoginValues passes a default identity to empty them all.
void applyIdentity(const LoginIdentity &id)
{
    SessionValues &s = Session();
    s.LoginKind = id.loginKind;
    s.CurrentUnitCode = id.unitCode;
    s.CurrentUnitName = id.unitName;
    s.CurrentDivisionCode = id.divisionCode;
    s.CurrentDivisionName = id.divisionName;
    s.CurrentProvince = id.province;
    s.CurrentCity = id.city;
    s.CurrentCounty = id.county;
    s.PlanCategory = id.planCategory;
    s.ApplicationDate = id.applicationDate;
    s.CurrentUserName = id.userName;
    s.CurrentExpertCode = id.expertCode;
    s.CurrentUserUnitCode = id.userUnitCode;
    s.ExpertDivisionCode = id.expertDivisionCode;
}

// A null column reads as an empty string; any other value is trimmed.
QString textOrEmpty(const Recordset &rs, const QString &field)
{
    return rs.isNull(field) ? QString() : rs.text(field).trimmed();
}

// The administrator's name and password are compared trimmed and upper-cased.
bool isAdministrator(const QString &userName, const QString &password)
{
    if (userName.trimmed().toUpper() != QLatin1String("ADMIN"))
        return false;
    const QString typed = password.trimmed();
    // A typed password is accepted if IsAdministratorPassword takes it as typed or in upper case,
    // so "abc" is tried as "abc" and then "ABC".
    return IsAdministratorPassword(typed) || IsAdministratorPassword(typed.toUpper());
}

// Columns copied on every login, then columns copied only when the main database holds a value.
const QStringList kAlwaysCopied = {QStringLiteral("XZQHBM"), QStringLiteral("DWMC"), QStringLiteral("DWLX"),
                                   QStringLiteral("SJDWBM"), QStringLiteral("DWJC"), QStringLiteral("SHENG"),
                                   QStringLiteral("SHI"),    QStringLiteral("XIAN"), QStringLiteral("MM")};
// A null in the main database leaves the survey row's value untouched, while the kAlwaysCopied
// columns are overwritten even with null.
const QStringList kCopiedWhenSet = {
    QStringLiteral("FZR"),    QStringLiteral("LXDH"), QStringLiteral("TXDZ"),   QStringLiteral("DZYX"),
    QStringLiteral("KFJZMJ"), QStringLiteral("SYMJ"), QStringLiteral("GCDAZL"), QStringLiteral("GJZDDAS"),
    QStringLiteral("ND"),     QStringLiteral("ZF1"),  QStringLiteral("ZF2"),    QStringLiteral("ZF3"),
    QStringLiteral("ZF4"),    QStringLiteral("ZF5"),  QStringLiteral("SZ1"),    QStringLiteral("SZ2"),
    QStringLiteral("SZ3"),    QStringLiteral("SZ4"),  QStringLiteral("SZ5")};

// Returns true with nothing written for an empty code or a division missing from the main
// database; false only when a query or write fails. It reads the main database and writes
// Db::Survey.
bool copyDivision(const QString &divisionCode)
{
    if (divisionCode.isEmpty())
        return true;
    Recordset division;
    if (!OpenRecordset(division, QStringLiteral("select * from tblxzqh where xzqhbm=?"), {divisionCode}))
        return false;
    if (division.isEmpty())
        return true;
    // The code comes last so one list fits both statements: the last column of the insert and the
    // where placeholder of the update.
    const QVariantList values = {division.value(QStringLiteral("xzqhmc")), division.value(QStringLiteral("jhdl")),
                                 division.value(QStringLiteral("sgx")), divisionCode};
    Recordset there;
    if (!OpenRecordset(there, QStringLiteral("select xzqhbm from tblxzqh where xzqhbm=?"), {divisionCode}, Db::Survey))
        return false;
    if (there.isEmpty())
        return ExecuteSql(QStringLiteral("insert into tblxzqh(XZQHMC,JHDL,SGX,XZQHBM) values(?,?,?,?)"), values,
                          Db::Survey);
    return ExecuteSql(QStringLiteral("update tblxzqh set xzqhmc=?,jhdl=?,sgx=? where xzqhbm=?"), values, Db::Survey);
}

// One message for a missing record and a wrong password, so the reply does not tell which of the
// two happened.
const QString kUnitRefused = QStringLiteral("单位不存在或密码错误");
const QString kUserRefused = QStringLiteral("用户不存在或密码错误");

} // namespace

QString LoginService::cleanInput(const QString &typed)
{
    // " o'k " becomes "ok". Codes and passwords are cleaned alike, so a password with a quote in
    // it is checked without the quote.
    QString text = typed.trimmed();
    text.remove(QLatin1Char('\''));
    return text;
}

void LoginService::clearLoginValues()
{
    applyIdentity(LoginIdentity{});
}

LoginOutcome LoginService::loginUnit(const QString &typedCode, const QString &typedPassword,
                                     const UnitLoginOptions &options)
{
    const QString unitCode = cleanInput(typedCode);
    const QString password = cleanInput(typedPassword);
    // The code is checked before the password, so with both empty only the code is reported.
    if (unitCode.isEmpty())
        return LoginOutcome::refused(QStringLiteral("单位不许空"), LoginOutcome::Field::Code);
    if (password.isEmpty())
        return LoginOutcome::refused(QStringLiteral("密码不许空"), LoginOutcome::Field::Password);

    Recordset unit;
    if (!OpenRecordset(unit, QStringLiteral("select * from tbldw where dwbm=?"), {unitCode}))
        return {};
    // The refusal points at the password field even when the unit does not exist.
    if (unit.isEmpty() || !VerifyPassword(unit.text(QStringLiteral("mm")), password))
        return LoginOutcome::refused(kUnitRefused, LoginOutcome::Field::Password);

    LoginIdentity id;
    id.loginKind = 0;
    // The session takes the code as stored in the row; the cleaned typed code is what is saved as
    // UNITID below.
    id.unitCode = unit.text(QStringLiteral("dwbm"));
    id.unitName = unit.text(QStringLiteral("dwmc"));
    id.divisionCode = textOrEmpty(unit, QStringLiteral("xzqhbm"));
    id.province = textOrEmpty(unit, QStringLiteral("sheng"));
    id.city = textOrEmpty(unit, QStringLiteral("shi"));
    id.county = textOrEmpty(unit, QStringLiteral("xian"));

    Recordset division;
    if (!OpenRecordset(division, QStringLiteral("select xzqhmc from tblxzqh where xzqhbm=?"), {id.divisionCode}))
        return {};
    // A division without a row leaves its name empty instead of refusing the login.
    id.divisionName = division.isEmpty() ? QString() : division.text(QStringLiteral("xzqhmc"));

    if (options.readApplicationDate) {
        const QString reasons = YearTable(QStringLiteral("tblly"), Session().CurrentYear);
        Recordset date;
        // An empty table name from YearTable ends the login like a failed query; a unit without a
        // row in that table keeps an empty application date.
        if (reasons.isEmpty() ||
            !OpenRecordset(date, QStringLiteral("select sqsj from ") + reasons + QStringLiteral(" where dwbm=?"),
                           {id.unitCode}))
            return {};
        id.applicationDate = date.isEmpty() ? QString() : textOrEmpty(date, QStringLiteral("sqsj"));
    }
    // Without a division code the plan category stays 0.
    if (!id.divisionCode.isEmpty())
        id.planCategory = GetPlanCategory(id.divisionCode);

    applyIdentity(id);
    SetUserSetting(QStringLiteral("UNITID"), unitCode);
    return {true, {}, LoginOutcome::Field::None};
}

LoginOutcome LoginService::loginReviewingUser(const QString &typedUser, const QString &typedPassword)
{
    const QString userName = cleanInput(typedUser);
    const QString password = cleanInput(typedPassword);
    if (userName.isEmpty())
        return LoginOutcome::refused(QStringLiteral("用户不许空"), LoginOutcome::Field::Code);

    // Several experts may share a user name: the first whose password matches wins.
    Recordset experts;
    // Ordered by zjbm, so among experts sharing a name the one with the lowest code is tried
    // first.
    if (!OpenRecordset(experts, QStringLiteral("select * from tblzj where yhm=? order by zjbm"), {userName}))
        return {};
    LoginIdentity id;
    id.loginKind = 1;
    bool found = false;
    for (experts.moveFirst(); !experts.eof(); experts.moveNext()) {
        if (VerifyPassword(experts.text(QStringLiteral("mm")), password)) {
            id.expertCode = experts.text(QStringLiteral("zjbm"));
            id.userName = experts.text(QStringLiteral("yhm"));
            id.userUnitCode = experts.text(QStringLiteral("dwbm"));
            found = true;
            break;
        }
    }
    // The administrator is checked only when no expert matched, so an expert with the same name
    // and a matching password logs in as that expert.
    if (!found) {
        if (!isAdministrator(userName, password))
            return LoginOutcome::refused(kUserRefused, LoginOutcome::Field::Password);
        // The administrator has no expert code; its unit is the central office, and unitCode
        // follows the user's unit for both kinds.
        id.userName = administratorUserName();
        id.userUnitCode = centralOfficeCode();
    }
    id.unitCode = id.userUnitCode;

    if (id.userName != administratorUserName()) {
        Recordset permission;
        if (!OpenRecordset(permission, QStringLiteral("select xzqhbm from tblzjqx where zjbm=?"), {id.expertCode}))
            return {};
        // Without a permission row the expert's division code stays empty.
        if (!permission.isEmpty())
            id.expertDivisionCode = textOrEmpty(permission, QStringLiteral("xzqhbm"));
    }

    applyIdentity(id);
    // The cleaned typed name is saved, not the name stored in the row.
    SetUserSetting(QStringLiteral("USERID"), userName);
    return {true, {}, LoginOutcome::Field::None};
}

LoginOutcome LoginService::changePassword(const QString &typedOld, const QString &typedNew)
{
    const QString oldPassword = cleanInput(typedOld);
    const QString newPassword = cleanInput(typedNew);
    const SessionValues &s = Session();
    const bool unitLogin = s.LoginKind == 0;
    const bool administrator = !unitLogin && s.CurrentUserName == administratorUserName();
    const QString wrongOld = QStringLiteral("原密码错误,请重试");

    // The administrator's old password is checked as at login; anyone else's against the row of
    // the logged-in unit or expert, and a missing row is refused like a wrong password.
    if (administrator) {
        if (!isAdministrator(s.CurrentUserName, oldPassword))
            return LoginOutcome::refused(wrongOld, LoginOutcome::Field::Code);
    } else {
        const QString statement = unitLogin ? QStringLiteral("select mm from tbldw where dwbm=?")
                                            : QStringLiteral("select mm from tblzj where zjbm=?");
        Recordset rs;
        if (!OpenRecordset(rs, statement, {unitLogin ? s.CurrentUnitCode : s.CurrentExpertCode}))
            return {};
        if (rs.isEmpty() || !VerifyPassword(rs.text(QStringLiteral("mm")), oldPassword))
            return LoginOutcome::refused(wrongOld, LoginOutcome::Field::Code);
    }
    // A unit with an empty password could never log in again.
    if (unitLogin && newPassword.isEmpty())
        return LoginOutcome::refused(QStringLiteral("新密码不许空"), LoginOutcome::Field::Password);

    // Reviewing users may choose an empty password, which is hashed like any other. An empty hash
    // counts as a failed write and nothing is stored.
    const QString hash = HashPassword(newPassword);
    bool written = false;
    if (hash.isEmpty())
        written = false;
    else if (administrator)
        written = WriteMainIni(QStringLiteral("security"), QStringLiteral("AdminPassword"), hash);
    else if (unitLogin)
        written = ExecuteSql(QStringLiteral("update tbldw set mm=? where dwbm=?"), {hash, s.CurrentUnitCode});
    else
        written = ExecuteSql(QStringLiteral("update tblzj set mm=? where zjbm=?"), {hash, s.CurrentExpertCode});
    if (!written)
        return LoginOutcome::refused(QStringLiteral("密码更新失败"), LoginOutcome::Field::None);
    return {true, QStringLiteral("密码已更新,下次登录请使用新密码"), LoginOutcome::Field::None};
}

// Reads the unit from the main database and writes the survey database inside one transaction,
// committed only after the division has been copied too. A unit missing from the main database
// returns false before the transaction starts.
bool LoginService::copyUnitToSurvey(const QString &unitCode)
{
    Recordset unit;
    if (!OpenRecordset(unit, QStringLiteral("select * from tbldw where dwbm=?"), {unitCode}) || unit.isEmpty())
        return false;
    Transaction tx(Db::Survey);
    if (!tx.isActive())
        return false;
    // A unit that never logged in here has no row yet: create it, so the update below always lands.
    Recordset there;
    if (!OpenRecordset(there, QStringLiteral("select dwbm from tbldw where dwbm=?"), {unitCode}, Db::Survey))
        return false;
    if (there.isEmpty() && !ExecuteSql(QStringLiteral("insert into tbldw(dwbm) values(?)"), {unitCode}, Db::Survey))
        return false;
    // With only FZR and LXDH set among the optional columns, the update sets 9 + 2 = 11 columns
    // and carries 12 values, the unit code last.
    QStringList assignments;
    QVariantList values;
    for (const QString &column : kAlwaysCopied) {
        assignments << column + QStringLiteral("=?");
        values << unit.value(column);
    }
    for (const QString &column : kCopiedWhenSet) {
        if (!unit.isNull(column)) {
            assignments << column + QStringLiteral("=?");
            values << unit.value(column);
        }
    }
    // Appended last to fill the where placeholder.
    values << unitCode;
    if (!ExecuteSql(QStringLiteral("update tbldw set ") + assignments.join(QLatin1Char(',')) +
                        QStringLiteral(" where dwbm=?"),
                    values, Db::Survey))
        return false;
    // The stored division code is trimmed first; an empty one copies nothing and still lets the
    // commit go ahead.
    if (!copyDivision(unit.text(QStringLiteral("xzqhbm")).trimmed()))
        return false;
    return tx.commit();
}

} // namespace kv
