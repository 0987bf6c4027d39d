#pragma once
// The ZIP side of a package: one member, written atomically; read back defensively. A package comes from
// another office and is untrusted: only the single member is taken (by index), its folder names are ignored,
// and anything unusual (several members, links, folders, unsafe names, encryption, oversize, damage) is refused.
#include <QByteArray>
#include <QString>

namespace kv {

class PackageArchive
{
public:
    // Largest uncompressed member accepted; a package of a whole province stays far below it.
    static constexpr qint64 DefaultMaxMemberSize = 512LL * 1024 * 1024;

    // Writes an archive holding `data` as the member `memberName` (no folder names) to `archivePath`, atomically:
    // the archive is built in memory and then saved under a temporary name that replaces the target.
    static bool write(const QString &archivePath, const QString &memberName, const QByteArray &data, QString *error);

    // Reads the one member of the archive at `archivePath` into `data`. Its name without folders must equal
    // `expectedMember` (ignoring case). On failure `error` holds a message for the user.
    static bool read(const QString &archivePath, const QString &expectedMember, QByteArray *data, QString *error,
                     qint64 maxMemberSize = DefaultMaxMemberSize);
    // The same on an archive held in memory (fuzzing, tests).
    static bool readBuffer(const QByteArray &archive, const QString &expectedMember, QByteArray *data, QString *error,
                           qint64 maxMemberSize = DefaultMaxMemberSize);

    // Test hook: a lower member size limit for every read while it lives; the previous limit comes back at its end.
    class MemberSizeLimitForTest
    {
    public:
        explicit MemberSizeLimitForTest(qint64 limit);
        ~MemberSizeLimitForTest();
        MemberSizeLimitForTest(const MemberSizeLimitForTest &) = delete;
        MemberSizeLimitForTest &operator=(const MemberSizeLimitForTest &) = delete;

    private:
        qint64 m_previous;
    };
};

} // namespace kv
