// Feeds arbitrary bytes to the INI reader and writer as main.ini. Promises: a read gives a value or "none",
// never nothing; a write leaves a file that reads back the written value and every other value as before.
#include "FuzzTarget.h"

#include "core/Settings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QStringList readProbes(const QString &path)
{
    QStringList values;
    for (const char *section : {"sys", "agent", "help", "cellColor", "prnInfo", "login"}) {
        for (const char *key : {"SBFlag", "AgentEnable", "Help_TB1", "1", "Paper", "UserName"}) {
            values.append(kv::ReadIni(path, QLatin1String(section), QLatin1String(key)));
            FUZZ_PROMISE(!values.last().isEmpty());
        }
    }
    return values;
}

} // namespace

FuzzOutcome FuzzOne(const QByteArray &input)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return FuzzOutcome::Refused;
        f.write(input);
    }
    const QStringList before = readProbes(path);
    if (!kv::WriteIni(path, QStringLiteral("login"), QStringLiteral("LoginType"), QStringLiteral("1")))
        return FuzzOutcome::Refused;
    FUZZ_PROMISE(kv::ReadIni(path, QStringLiteral("login"), QStringLiteral("LoginType")) == QLatin1String("1"));
    FUZZ_PROMISE(readProbes(path) == before);
    return FuzzOutcome::Loaded;
}
