/*
 * Splits and joins the program's code-and-name texts, makes rising time-based identifiers, and
 * derives division levels and prefixes from division codes. It also hashes and checks passwords in
 * libsodium's argon2 string format. The password checks read their stored hashes from main.ini
 * through ReadMainIni, and every hashing call first passes a libsodium initialisation that runs
 * only once. The key-filter rules at the end are pure functions of a character, a mode or class
 * string and the field's current text.
 */
#include "core/Helpers.h"

#include "core/Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QVariant>

#include <sodium.h>

namespace kv {

QString BracketCode(const QString &text)
{
    const QString t = text.trimmed();
    // Only the first "]" counts, so "[01]a]b" gives the code "01". A text that starts with "[" but
    // holds no "]" is returned whole, trimmed.
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (!t.startsWith(QLatin1Char('[')) || close < 0)
        return t;
    return t.mid(1, close - 1);
}

QString BracketName(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    // No "[" is needed: "x]y" gives "y", and "[01]" gives an empty name.
    return close < 0 ? t : t.mid(close + 1);
}

QString BracketInner(const QString &text)
{
    const qsizetype open = text.indexOf(QLatin1Char('['));
    // The "]" is searched only after the "[". In "a]b[7]c", open is 3 and close is 5, so mid(4, 1)
    // gives "7".
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
    return close < 0 ? QString() : text.mid(open + 1, close - open - 1);
}

QString MakeBracketText(const QString &code, const QString &name)
{
    return QLatin1Char('[') + code + QLatin1Char(']') + name;
}

QString NodeTextCode(const QString &text)
{
    // Splits at the first " - " only. "1101 - A - B" gives the code "1101" and, below, the name "A
    // - B" (mid(7)). Without the separator the whole text is the code and the name is empty.
    const int at = text.indexOf(QLatin1String(" - "));
    return at < 0 ? text : text.left(at);
}

QString NodeTextName(const QString &text)
{
    const int at = text.indexOf(QLatin1String(" - "));
    return at < 0 ? QString() : text.mid(at + 3);
}

QString NewTextId()
{
    // The last identifier handed out in this process, shared by every call, so the rising order
    // holds within one process.
    static qint64 last = 0;
    const QDateTime now = QDateTime::currentDateTime();
    // Fourteen digits of date and time, then msec/10 padded to two digits (0–99), then a random
    // 00–99. At 457 ms with a draw of 3, the tail is "4503".
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmss")) +
                          QStringLiteral("%1").arg(now.time().msec() / 10, 2, 10, QLatin1Char('0')) +
                          QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(100), 2, 10, QLatin1Char('0'));
    // Eighteen digits stay below the qint64 limit, so the conversion cannot overflow.
    qint64 id = stamp.toLongLong();
    // Two calls in the same hundredth may draw the same random part: keep the sequence strictly rising.
    if (id <= last)
        id = last + 1;
    last = id;
    return QString::number(id);
}

int DivisionLevel(const QString &divisionCode)
{
    // The checks run in this order because a province code also ends in "00": "110000" is level 1,
    // "110100" level 2 and "110101" level 3.
    if (divisionCode.endsWith(QLatin1String("0000")))
        return 1;
    if (divisionCode.endsWith(QLatin1String("00")))
        return 2;
    return 3;
}

int DivisionPrefixLength(const QString &divisionCode)
{
    return DivisionLevel(divisionCode) * 2;
}

QString DivisionPrefix(const QString &divisionCode)
{
    // With "110100" the length is 4 and the prefix is "1101"; a county code keeps its first six
    // characters.
    return divisionCode.left(DivisionPrefixLength(divisionCode));
}

bool IsXUnit(const QString &unitCode)
{
    // The code is trimmed and upper-cased first, so " 12x " counts as an X unit.
    return unitCode.trimmed().toUpper().endsWith(QLatin1Char('X'));
}

namespace {

bool sodiumReady()
{
    // Runs once, on first use. sodium_init returns 1 when libsodium is already initialised and -1
    // on failure, so >= 0 accepts both successful outcomes. Every later call reuses the stored
    // answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Tests lower the hashing cost; the program always uses the interactive limits.
bool fastHashing()
{
    return qEnvironmentVariableIsSet("KORVATH_TEST_FAST_HASH");
}

} // namespace

QString HashPassword(const QString &password)
{
    if (!sodiumReady())
        return {};
    const QByteArray pw = password.toUtf8();
    // crypto_pwhash_str writes a NUL-terminated encoded string holding the algorithm, the limits,
    // a random salt and the hash. The same password therefore gives a different string on each
    // call, and only VerifyPassword can compare them.
    char out[crypto_pwhash_STRBYTES];
    const auto ops = fastHashing() ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = fastHashing() ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // Any libsodium failure gives an empty string, not a partial hash.
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), ops, mem) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString &storedHash, const QString &password)
{
    // A stored value not in the encoded argon2 form is refused before libsodium sees it. The
    // limits are read from the stored string itself, so hashes made in fast test mode still
    // verify.
    if (!sodiumReady() || !storedHash.startsWith(QLatin1String("$argon2")))
        return false;
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(), quint64(pw.size())) == 0;
}

bool IsAdministratorPassword(const QString &password)
{
    // The typed password is checked against whatever hash the [security] AdminPassword setting
    // holds.
    return VerifyPassword(ReadMainIni(QStringLiteral("security"), QStringLiteral("AdminPassword")), password);
}

QString DefaultUnitPasswordHash()
{
    // An installation whose [security] lacks the setting still gives new units the documented default, never an
    // empty password.
    const QString hash = ReadMainIni(QStringLiteral("security"), QStringLiteral("DefaultUnitPassword"));
    // The default is hashed afresh on each call, so two new units get different strings for the
    // same "888".
    return hash == QLatin1String("none") || hash.trimmed().isEmpty() ? HashPassword(QStringLiteral("888")) : hash;
}

// ---------------------------------------------------------------------------------------------------------

bool NumericKeyAllowed(QChar ch, const QString &mode, const QString &currentText)
{
    const ushort code = ch.unicode();
    // Refuses "!" through "-" and "/" in every mode. The point (46) passes here and is judged per
    // mode below. Codes below 33, such as control keys and space, are not refused by this check.
    if ((code >= 33 && code <= 45) || code == 47)
        return false;
    // A mode other than "int" or "dbl" lets everything through that passed the first check.
    if (mode == QLatin1String("int"))
        return !(code > '9' || ch == QLatin1Char('.'));
    if (mode == QLatin1String("dbl")) {
        if (code > '9')
            return false;
        // Only one point is allowed: with "1.5" in the field a further "." is refused, while
        // digits still pass.
        return !(ch == QLatin1Char('.') && currentText.contains(QLatin1Char('.')));
    }
    return true;
}

bool PatternKeyAllowed(QChar ch, const QString &classes)
{
    // The two shorthands differ only in the apostrophe: "a" allows it and "b" does not.
    QString set = classes;
    if (set == QLatin1String("a"))
        set = QStringLiteral("ci-.o'");
    else if (set == QLatin1String("b"))
        set = QStringLiteral("ci-.o");
    if (ch == QLatin1Char('\r') || ch == QLatin1Char('\b') || ch == QLatin1Char('(') || ch == QLatin1Char(')'))
        return true;
    // Digits and letters must be ASCII, so full-width or other non-Latin digits and letters fall
    // through to the "o" class.
    if (ch.isDigit() && ch.unicode() < 128)
        return set.contains(QLatin1Char('i'));
    if (ch.unicode() < 128 && ch.isLetter())
        return set.contains(QLatin1Char('c'));
    for (char special : {'.', '-', ',', '\''}) {
        if (ch == QLatin1Char(special))
            return set.contains(QLatin1Char(special));
    }
    // Everything left, such as spaces, other punctuation and non-ASCII characters, is governed by
    // the "o" class.
    return set.contains(QLatin1Char('o'));
}

} // namespace kv
