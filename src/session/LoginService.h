#pragma once
// The two kinds of login, the password change and the session values a login sets, for both login windows.
// Nothing here shows a message: each call returns what the window should say and where the focus goes.
#include <QString>

namespace kv {

struct LoginOutcome
{
    enum class Field
    {
        None,
        Code,
        Password
    };

    bool succeeded = false;
    // Kind-0 message for the user; empty when a statement failed and the attempt ends silently.
    QString message;
    Field focus = Field::None;

    static LoginOutcome refused(const QString &text, Field field) { return {false, text, field}; }
};

struct UnitLoginOptions
{
    // The management login reads the unit's application date of the current year; the survey login does not.
    bool readApplicationDate = true;
};

class LoginService
{
public:
    // The typed text as the login uses it: trimmed, single quotes removed.
    static QString cleanInput(const QString &typed);

    // Empties every session value a login sets, so that no value of an earlier login survives.
    static void clearLoginValues();

    // Unit login: code and password as typed (cleaned first). On success the session values, LoginKind 0 and the
    // remembered unit code are written; on failure nothing of the session changes.
    static LoginOutcome loginUnit(const QString &unitCode, const QString &password,
                                  const UnitLoginOptions &options = {});
    // Reviewing-user login: an expert of tblzj (the first row of that user name whose password matches), or the
    // administrator when no row matches.
    static LoginOutcome loginReviewingUser(const QString &userName, const QString &password);

    // Changes the password of whoever is logged in; the old one must match. Succeeds with the message to show.
    static LoginOutcome changePassword(const QString &oldPassword, const QString &newPassword);

    // Copies the unit's record and division from the main database into the survey database, in one transaction.
    static bool copyUnitToSurvey(const QString &unitCode);

    // The built-in administrator.
    static QString administratorUserName() { return QStringLiteral("admin"); }
    static QString centralOfficeCode() { return QStringLiteral("411001X"); }
};

} // namespace kv
