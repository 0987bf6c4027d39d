#pragma once
// The ZIP side of a package: one member, written atomically; read back defensively. A package comes from
// another office and is untrusted: only the single member is taken (by index), its folder names are ignored,
// and anything unusual (several members, links, folders, unsafe names, encryption, oversize, damage) is refused.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace kv {

class PackageArchive
{
public:
    // Largest uncompressed member accepted; a package of a whole province stays far below it.
    static constexpr qint64 DefaultMaxMemberSize = 512LL * 1024 * 1024;

    // Writes an archive holding `data` as the member `memberName` (no folder names) to `archivePath`, atomically:
    // the archive is built in memory and then saved under a temporary name that replaces the target.
    static bool write(const QString &archivePath, const QString &memberName, const QByteArray &data, QString *error);

    // The same for a member too large to hold: `produce` writes it into a temporary file beside the archive,
    // which is compressed from there; the archive replaces `archivePath` only when complete.
    static bool writeStreamed(const QString &archivePath, const QString &memberName,
                              const std::function<bool(QIODevice &out)> &produce, QString *error);

    // Reads the one member of the archive at `archivePath` into `data`. Its name without folders must equal
    // `expectedMember` (ignoring case). On failure `error` holds a message for the user.
    static bool read(const QString &archivePath, const QString &expectedMember, QByteArray *data, QString *error,
                     qint64 maxMemberSize = DefaultMaxMemberSize);
    // The same on an archive held in memory (fuzzing, tests).
    static bool readBuffer(const QByteArray &archive, const QString &expectedMember, QByteArray *data, QString *error,
                           qint64 maxMemberSize = DefaultMaxMemberSize);

    // The one member read as it is decompressed, with the same checks as read(): open() refuses what read()
    // refuses before the first byte is read; read() stops at the size limit; damage shows at the latest when
    // the end is read.
    class MemberStream
    {
    public:
        MemberStream();
        ~MemberStream();
        bool open(const QString &archivePath, const QString &expectedMember, QString *error,
                  qint64 maxMemberSize = DefaultMaxMemberSize);
        // Up to `size` bytes: the count, 0 at the end, -1 on damage or oversize (error() says which).
        qint64 read(char *buffer, qint64 size);
        QString error() const;
        // The member's stored checksum: two streams with the same one read the same bytes.
        quint32 checksum() const;

    private:
        struct Private;
        std::unique_ptr<Private> d;
    };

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
