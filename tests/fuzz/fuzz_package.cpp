// Feeds arbitrary bytes to the package reader: as a package archive (.ws) and, when that is refused, as the
// workbook inside one. The archive must be refused or read, the workbook refused or checked against the
// receiving tables of a real installation, never a crash, a hang or a change to the database.
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Installation.h"
#include "core/Settings.h"
#include "exchange/PackageArchive.h"
#include "exchange/PackageLayout.h"
#include "exchange/PackageMerger.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool prepareInstallation()
{
    static int argc = 1;
    static char name[] = "fuzz_package";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    static QTemporaryDir home;
    QString error;
    if (!home.isValid() || !kv::CreateInstallation(home.path(), {QStringLiteral("2008"), QStringLiteral("2009")},
                                                   &error, QStringLiteral(KORVATH_FUZZ_DATA_DIR))) {
        std::fprintf(stderr, "no installation: %s\n", qPrintable(error));
        std::abort();
    }
    kv::SetHomeDir(home.path());
    if (!kv::InitDatabaseParameters() || !kv::OpenMainDatabase() || !kv::OpenSurveyDatabase())
        std::abort();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = prepareInstallation();
    Q_UNUSED(ready)
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray member;
    QString error;
    if (!kv::PackageArchive::readBuffer(input, kv::PackageLayout::upwardMember(), &member, &error, 64 * 1024 * 1024))
        member = input;
    kv::Workbook book;
    if (!book.fromCll(member))
        return 0;
    for (const kv::PackageKind kind : {kv::PackageKind::Upward, kv::PackageKind::Survey}) {
        kv::PackageMerger merger(kind, [] { return false; });
        merger.validate(book, QStringLiteral("2009"), &error);
    }
    return 0;
}
