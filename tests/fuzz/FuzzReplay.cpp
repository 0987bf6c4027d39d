// Runs every file of the given folders through a fuzz target, so that CTest replays the corpus and the
// regression inputs without libFuzzer. The target checks its promises on each file; a file whose name starts
// with "valid-" must also be loaded, not refused.
#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

// Replays one folder; returns the number of files, or -1 when one fails.
int replayFolder(const QString &folder)
{
    const QDir dir(folder);
    int count = 0;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return -1;
        }
        const FuzzOutcome outcome = FuzzOne(file.readAll());
        if (name.startsWith(QLatin1String("valid-")) && outcome != FuzzOutcome::Loaded) {
            std::fprintf(stderr, "FAIL %s: a valid input was refused\n", qPrintable(file.fileName()));
            return -1;
        }
        std::printf("replayed %s: %s\n", qPrintable(name), outcome == FuzzOutcome::Loaded ? "loaded" : "refused");
        ++count;
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER [REGRESSION-FOLDER...]\n", argv[0]);
        return 2;
    }
    int total = 0;
    for (int i = 1; i < argc; ++i) {
        const QString folder = QString::fromLocal8Bit(argv[i]);
        if (i > 1 && !QDir(folder).exists())
            continue; // a target without regression inputs
        const int count = replayFolder(folder);
        if (count < 0)
            return 1;
        total += count;
    }
    if (total == 0) {
        std::fprintf(stderr, "no corpus files in %s\n", argv[1]);
        return 1;
    }
    std::printf("%d passed, 0 failed\n", total);
    return 0;
}
