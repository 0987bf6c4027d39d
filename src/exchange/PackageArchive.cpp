/*
 * Reads and writes the zip packages used for reports, each holding exactly one data file. Reading
 * takes a file or buffer source through openArchive and checkMember, which refuse anything but a
 * single safe, unencrypted member with the expected name and a declared size within the limit.
 * read() and readBuffer() then load the member whole through readMember, while MemberStream reads
 * it in pieces. Writing builds the archive in memory (write) or from a temporary file
 * (writeStreamed) and puts it at the target in one replace. MemberSizeLimitForTest lowers the read
 * limits while it is in force.
 */
#include "exchange/PackageArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/stat.h>
#include <zip.h>

namespace kv {

namespace {

// A value of 0 means no extra cap. A positive value caps the limit in readFromSource and
// MemberStream::open, so small archives can reach the too-large path.
qint64 g_sizeLimitForTests = 0;

// Owns a zip_t and discards it (without writing) unless closed.
struct ZipHandle
{
    zip_t *zip = nullptr;
    ~ZipHandle()
    {
        if (zip)
            zip_discard(zip);
    }
};

// Owns an open member and closes it on destruction.
struct ZipFileHandle
{
    zip_file_t *file = nullptr;
    ~ZipFileHandle()
    {
        if (file)
            zip_fclose(file);
    }
};

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A member name is unsafe when it could point outside the folder it is extracted into.
bool isUnsafeName(const QString &name)
{
    // Backslashes count as separators, so "a\\..\\b" is unsafe. "..a/b" is not, because only a
    // whole ".." part counts, and "C:x" is refused for its drive letter.
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n.at(1) == QLatin1Char(':')))
        return true;
    const QStringList parts = n.split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part == QLatin1String(".."))
            return true;
    return n.contains(QChar(0));
}

// Returns the last path part after either separator: "dir\\data.db" gives "data.db".
QString baseName(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// Refuses a member that is not the one expected, unsafe, encrypted or declared too large; fills `st`.
bool checkMember(zip_t *zip, const QString &expected, zip_stat_t *st, QString *error, qint64 maxSize)
{
    // Exactly one entry is accepted, so nothing besides the data file can come out of a package.
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    if (entries != 1) {
        setError(error, entries == 0 ? QStringLiteral("上报文件中没有数据文件")
                                     : QStringLiteral("上报文件中有多余的文件，不能收集"));
        return false;
    }
    const char *rawName = zip_get_name(zip, 0, ZIP_FL_ENC_GUESS);
    if (!rawName) {
        setError(error, QStringLiteral("上报文件已损坏"));
        return false;
    }
    const QString name = QString::fromUtf8(rawName);
    if (isUnsafeName(name)) {
        setError(error, QStringLiteral("上报文件含有不安全的文件名：") + name);
        return false;
    }
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // Unix archives keep the file mode in the upper 16 bits of the external attributes. Other
    // systems' attributes are not examined, and the trailing-separator test below also catches
    // their folders.
    if (zip_file_get_external_attributes(zip, 0, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
        const mode_t mode = mode_t(attributes >> 16);
        if (S_ISLNK(mode) || S_ISDIR(mode)) {
            setError(error, QStringLiteral("上报文件含有链接或文件夹，不能收集"));
            return false;
        }
    }
    if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) {
        setError(error, QStringLiteral("上报文件含有链接或文件夹，不能收集"));
        return false;
    }
    // Only the last part of the name is compared, without regard to case: "sub/DATA.DB" passes for
    // an expected "data.db".
    if (baseName(name).compare(expected, Qt::CaseInsensitive) != 0) {
        setError(error, QStringLiteral("上报文件中没有") + expected);
        return false;
    }
    zip_stat_init(st);
    if (zip_stat_index(zip, 0, 0, st) != 0) {
        setError(error, QStringLiteral("上报文件已损坏"));
        return false;
    }
    if ((st->valid & ZIP_STAT_ENCRYPTION_METHOD) && st->encryption_method != ZIP_EM_NONE) {
        setError(error, QStringLiteral("上报文件已加密，不能收集"));
        return false;
    }
    // The declared size is checked only when present; the bytes actually inflated are counted
    // again while reading.
    if ((st->valid & ZIP_STAT_SIZE) && qint64(st->size) > maxSize) {
        setError(error, QStringLiteral("上报文件中的数据文件过大，不能收集"));
        return false;
    }
    return true;
}

bool readMember(zip_t *zip, const QString &expected, QByteArray *data, QString *error, qint64 maxSize)
{
    zip_stat_t st;
    if (!checkMember(zip, expected, &st, error, maxSize))
        return false;
    ZipFileHandle file;
    file.file = zip_fopen_index(zip, 0, 0);
    if (!file.file) {
        setError(error, QStringLiteral("上报文件已损坏"));
        return false;
    }
    // The declared size may lie: read in chunks and stop as soon as the limit is passed.
    QByteArray out;
    // Reserves the declared size, capped at the limit, so a false header cannot force a large
    // allocation.
    out.reserve(int(std::min<qint64>((st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0, maxSize)));
    char chunk[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file.file, chunk, sizeof chunk);
        if (n < 0) {
            setError(error, QStringLiteral("上报文件已损坏"));
            return false;
        }
        if (n == 0)
            break;
        // This is checked before appending, so out never exceeds maxSize: with a limit of 100000
        // and 98304 bytes held, a further 65536-byte chunk is refused.
        if (out.size() + n > maxSize) {
            setError(error, QStringLiteral("上报文件中的数据文件过大，不能收集"));
            return false;
        }
        out.append(chunk, int(n));
    }
    // A stream that ends short of or beyond its declared size counts as damage.
    if ((st.valid & ZIP_STAT_SIZE) && qint64(st.size) != out.size()) {
        setError(error, QStringLiteral("上报文件已损坏"));
        return false;
    }
    *data = std::move(out);
    return true;
}

// Declared ahead because readFromSource uses it. openArchive frees the source when opening fails,
// and on success the archive owns it, so callers never free it.
zip_t *openArchive(zip_source_t *source, QString *error);

bool readFromSource(zip_source_t *source, const QString &expected, QByteArray *data, QString *error, qint64 maxSize)
{
    if (g_sizeLimitForTests > 0)
        maxSize = std::min(maxSize, g_sizeLimitForTests);
    // The handle discards the archive on every return, whether or not the member was read.
    ZipHandle handle;
    handle.zip = openArchive(source, error);
    return handle.zip && readMember(handle.zip, expected, data, error, maxSize);
}

} // namespace

// Swaps in the test cap and keeps the previous one, so nested scopes restore their outer cap in
// turn.
PackageArchive::MemberSizeLimitForTest::MemberSizeLimitForTest(qint64 limit)
    : m_previous(std::exchange(g_sizeLimitForTests, limit))
{
}

PackageArchive::MemberSizeLimitForTest::~MemberSizeLimitForTest()
{
    g_sizeLimitForTests = m_previous;
}

namespace {

zip_source_t *fileSource(const QString &archivePath, QString *error)
{
    const QFileInfo info(archivePath);
    // Symbolic links are refused along with anything that is not a regular file.
    if (!info.isFile() || info.isSymLink()) {
        setError(error, QStringLiteral("上报文件不存在：") + archivePath);
        return nullptr;
    }
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t *source = zip_source_file_create(QFile::encodeName(archivePath).constData(), 0, -1, &ze);
    zip_error_fini(&ze);
    if (!source)
        setError(error, QStringLiteral("上报文件无法打开：") + archivePath);
    return source;
}

zip_t *openArchive(zip_source_t *source, QString *error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // ZIP_CHECKCONS asks libzip for stricter consistency checks, so a malformed archive fails here
    // rather than while reading.
    zip_t *zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    zip_error_fini(&ze);
    if (!zip) {
        zip_source_free(source);
        setError(error, QStringLiteral("上报文件已损坏或不是有效的压缩文件"));
    }
    return zip;
}

} // namespace

bool PackageArchive::read(const QString &archivePath, const QString &expectedMember, QByteArray *data, QString *error,
                          qint64 maxMemberSize)
{
    zip_source_t *source = fileSource(archivePath, error);
    return source && readFromSource(source, expectedMember, data, error, maxMemberSize);
}

struct PackageArchive::MemberStream::Private
{
    ZipHandle archive;
    // Members are destroyed in reverse order, so the member file is closed before the archive is
    // discarded.
    ZipFileHandle file;
    zip_stat_t stat;
    qint64 limit = 0;
    qint64 read = 0;
    QString error;
};

PackageArchive::MemberStream::MemberStream() = default;
PackageArchive::MemberStream::~MemberStream() = default;

bool PackageArchive::MemberStream::open(const QString &archivePath, const QString &expectedMember, QString *error,
                                        qint64 maxMemberSize)
{
    // A fresh Private drops any archive from an earlier open(). Failures here report through
    // `error`, while those found in read() go to d->error.
    d = std::make_unique<Private>();
    d->limit = g_sizeLimitForTests > 0 ? std::min(maxMemberSize, g_sizeLimitForTests) : maxMemberSize;
    zip_source_t *source = fileSource(archivePath, error);
    d->archive.zip = source ? openArchive(source, error) : nullptr;
    if (!d->archive.zip || !checkMember(d->archive.zip, expectedMember, &d->stat, error, d->limit))
        return false;
    d->file.file = zip_fopen_index(d->archive.zip, 0, 0);
    if (!d->file.file) {
        setError(error, QStringLiteral("上报文件已损坏"));
        return false;
    }
    return true;
}

qint64 PackageArchive::MemberStream::read(char *buffer, qint64 size)
{
    // Once an error is recorded, every later read returns -1, so nothing is read past damage or
    // the limit.
    if (!d || !d->file.file || !d->error.isEmpty())
        return -1;
    // The declared size may lie: stop as soon as the limit is passed. libzip checks the member's checksum
    // when its end is read.
    const zip_int64_t n = zip_fread(d->file.file, buffer, zip_uint64_t(size));
    // An end of data (n == 0) that does not land on the declared size counts as damage, as in
    // readMember.
    if (n < 0 || (n == 0 && (d->stat.valid & ZIP_STAT_SIZE) && qint64(d->stat.size) != d->read)) {
        d->error = QStringLiteral("上报文件已损坏");
        return -1;
    }
    d->read += n;
    // The limit is tested after the read: with a limit of 100 and 80 bytes read, a read returning
    // 30 brings the total to 110 and fails.
    if (d->read > d->limit) {
        d->error = QStringLiteral("上报文件中的数据文件过大，不能收集");
        return -1;
    }
    return n;
}

QString PackageArchive::MemberStream::error() const
{
    return d ? d->error : QString();
}

quint32 PackageArchive::MemberStream::checksum() const
{
    return d && (d->stat.valid & ZIP_STAT_CRC) ? d->stat.crc : 0;
}

bool PackageArchive::readBuffer(const QByteArray &archive, const QString &expectedMember, QByteArray *data,
                                QString *error, qint64 maxMemberSize)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // With freep 0, the source reads the QByteArray's bytes in place without taking them over;
    // they stay valid for this call.
    zip_source_t *source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &ze);
    zip_error_fini(&ze);
    if (!source) {
        setError(error, QStringLiteral("上报文件已损坏或不是有效的压缩文件"));
        return false;
    }
    return readFromSource(source, expectedMember, data, error, maxMemberSize);
}

namespace {

// Builds the archive in a memory source and returns its bytes.
bool buildArchive(const QString &memberName, const QByteArray &data, QByteArray *archive)
{
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_error_fini(&ze);
    if (!buffer)
        return false;
    // zip_source_keep adds a reference, so after zip_close releases one, the buffer source still
    // holds the written archive to read back below.
    zip_source_keep(buffer); // stays alive after zip_close so that the bytes can be read back
    zip_error_init(&ze);
    zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    zip_error_fini(&ze);
    if (!zip) {
        zip_source_free(buffer);
        zip_source_free(buffer);
        return false;
    }
    // The member source reads data in place; data outlives zip_close, where the bytes are
    // compressed and written.
    zip_source_t *member = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
    const zip_int64_t index =
        member ? zip_file_add(zip, memberName.toUtf8().constData(), member, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
        if (member)
            zip_source_free(member);
        zip_discard(zip);
        zip_source_free(buffer);
        return false;
    }
    // Fast deflate: packages are large, mostly text, and written often.
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    // Marks the member as a regular file with mode 644 in the upper 16 bits, the same layout
    // checkMember reads, so the link-and-folder test passes it.
    zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(0100644) << 16);
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        zip_source_free(buffer);
        return false;
    }
    // The size is found by seeking to the end and telling; the whole archive is then read back in
    // one call.
    bool ok = zip_source_open(buffer) == 0;
    if (ok) {
        ok = zip_source_seek(buffer, 0, SEEK_END) == 0;
        const zip_int64_t size = ok ? zip_source_tell(buffer) : -1;
        ok = ok && size >= 0 && zip_source_seek(buffer, 0, SEEK_SET) == 0;
        if (ok) {
            archive->resize(qsizetype(size));
            ok = zip_source_read(buffer, archive->data(), zip_uint64_t(size)) == size;
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return ok;
}

} // namespace

bool PackageArchive::write(const QString &archivePath, const QString &memberName, const QByteArray &data,
                           QString *error)
{
    QByteArray archive;
    if (!buildArchive(memberName, data, &archive)) {
        setError(error, QStringLiteral("压缩上报文件失败"));
        return false;
    }
    // QSaveFile replaces archivePath only on commit, so a failed write leaves any earlier package
    // as it was.
    QSaveFile file(archivePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size() || !file.commit()) {
        setError(error, QStringLiteral("写入上报文件失败：") + file.errorString());
        return false;
    }
    return true;
}

bool PackageArchive::writeStreamed(const QString &archivePath, const QString &memberName,
                                   const std::function<bool(QIODevice &out)> &produce, QString *error)
{
    const QString folder = QFileInfo(archivePath).absolutePath();
    // The member is staged in the target's folder, and QTemporaryFile removes it when the function
    // returns.
    QTemporaryFile member(folder + QStringLiteral("/.korvath-member-XXXXXX"));
    if (!member.open()) {
        setError(error, QStringLiteral("写入上报文件失败：") + member.errorString());
        return false;
    }
    // An error already set by produce is kept; the member's own error is reported only when none
    // was given.
    if (!produce(member) || !member.flush()) {
        if (error && error->isEmpty())
            setError(error, QStringLiteral("写入上报文件失败：") + member.errorString());
        return false;
    }
    // libzip writes the archive under a name of its own and renames it when complete; that file then replaces
    // the target in one step.
    const QString part = QStringLiteral("%1/.korvath-archive-%2").arg(folder).arg(QCoreApplication::applicationPid());
    // The process id in the name keeps two running instances apart, and a leftover of the same
    // name is removed first.
    QFile::remove(part);
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // zip_source_file reads the staged member only when zip_close writes the archive, so the
    // temporary file must still exist then.
    zip_source_t *source =
        zip ? zip_source_file(zip, QFile::encodeName(member.fileName()).constData(), 0, -1) : nullptr;
    const zip_int64_t index =
        source ? zip_file_add(zip, memberName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    bool ok = index >= 0;
    if (!ok && source)
        zip_source_free(source);
    if (ok) {
        // Fast deflate: packages are large, mostly text, and written often.
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
        zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(0100644) << 16);
        ok = zip_close(zip) == 0;
    }
    if (!ok) {
        if (zip)
            zip_discard(zip);
        QFile::remove(part);
        setError(error, QStringLiteral("压缩上报文件失败"));
        return false;
    }
    // part lies in the same folder as archivePath, so the rename replaces the target in one step.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(archivePath).constData()) != 0) {
        QFile::remove(part);
        setError(error, QStringLiteral("写入上报文件失败：") + QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace kv
