/*
 * Builds a ZIP archive in memory. Each member's local header, name and data go straight into the
 * output, while its central directory entry, which records where that local header starts,
 * collects in a separate buffer. After the last member the directory is appended, followed by the
 * end record giving the entry count, the directory's size and its offset.
 */
#include "StoredZip.h"

#include <QtEndian>
#include <zlib.h>

namespace {

void put16(QByteArray &out, quint32 value)
{
    const quint16 le = qToLittleEndian(quint16(value));
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void put32(QByteArray &out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

// The fields a local header and a central directory entry share: version, flags, method (stored), time,
// date, checksum, sizes and the name's length.
void putCommon(QByteArray &out, const StoredZipMember &m, quint32 crc)
{
    put16(out, 20);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0x21); // 1980-01-01
    put32(out, crc);
    put32(out, quint32(m.data.size()));
    put32(out, quint32(m.data.size()));
    // The length passes through put16, so a name longer than 65,535 bytes keeps only its low 16
    // bits.
    put16(out, quint32(m.name.size()));
    put16(out, 0); // extra field length
}

} // namespace

QByteArray StoredZip(const QList<StoredZipMember> &members)
{
    QByteArray out;
    QByteArray directory;
    for (const StoredZipMember &m : members) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(m.data.constData()), uInt(m.data.size())));
        // The offset is taken before the local header is written, so the directory entry points at
        // the header's first byte.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        putCommon(out, m, crc);
        out += m.name;
        out += m.data;

        put32(directory, 0x02014b50);
        put16(directory, 20); // made by
        putCommon(directory, m, crc);
        put16(directory, 0); // comment length
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += m.name;
    }
    // All local records are written by now, so the directory begins exactly at the current end of
    // the output.
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count goes in twice: once for this disk and once for the whole archive, both holding
    // every member.
    put16(out, quint32(members.size()));
    put16(out, quint32(members.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}
