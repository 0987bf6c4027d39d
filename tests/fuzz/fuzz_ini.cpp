// Feeds arbitrary bytes to the INI reader and writer as main.ini: reading must give a value or "none", and a
// write must leave a file that reads back the written value.
#include "core/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (const char *key : {"SBFlag", "AgentEnable", "Help_TB1", "1", "Paper"}) {
        for (const char *section : {"sys", "agent", "help", "cellColor", "prnInfo"}) {
            if (kv::ReadIni(path, QLatin1String(section), QLatin1String(key)).isEmpty())
                std::abort(); // a read gives a value or "none", never nothing
        }
    }
    if (kv::WriteIni(path, QStringLiteral("login"), QStringLiteral("LoginType"), QStringLiteral("1")) &&
        kv::ReadIni(path, QStringLiteral("login"), QStringLiteral("LoginType")) != QLatin1String("1"))
        std::abort();
    return 0;
}
