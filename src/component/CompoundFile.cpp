/*
 * Parses a compound file held in memory and pulls named streams out of it. open() must run first:
 * it checks the header, then builds the allocation table, the directory entries, the mini
 * allocation table and the mini stream, and every later call reads only that state. read() finds a
 * stream entry by name and follows its sector chain through the mini table when the size is below
 * the cutoff, or through the main table otherwise. Only a pointer to the bytes is kept, so they
 * must outlive every later call.
 */
#include "CompoundFile.h"

#include <QtEndian>
#include <algorithm>

namespace kv {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr int HeaderFatEntries = 109;
constexpr int EntrySize = 128;
constexpr quint8 StreamEntry = 2;
constexpr quint8 RootEntry = 5;

quint16 u16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}
quint64 u64(const char *p)
{
    return qFromLittleEndian<quint64>(p);
}

} // namespace

CompoundFile::Status CompoundFile::open(const QByteArray &bytes)
{
    m_bytes = &bytes;
    if (bytes.size() < 512 || !bytes.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return Status::NotCompound;
    const char *h = bytes.constData();
    m_sectorShift = u16(h + 0x1E);
    m_miniShift = u16(h + 0x20);
    if ((m_sectorShift != 9 && m_sectorShift != 12) || m_miniShift != 6)
        return Status::Damaged;
    m_miniCutoff = u32(h + 0x38);
    const qint64 sectorSize = qint64(1) << m_sectorShift;
    // A last sector cut short still counts: some writers do not pad the file.
    m_sectorCount = quint32(std::max<qint64>(0, (bytes.size() - sectorSize + sectorSize - 1) / sectorSize));
    if (!readFat())
        return Status::Damaged;
    if (!readDirectory(u32(h + 0x30)))
        return Status::Damaged;
    std::vector<quint32> miniFatSectors;
    const quint32 miniFatStart = u32(h + 0x3C);
    if (miniFatStart != EndOfChain && miniFatStart != FreeSector) {
        QByteArray table;
        // The bound is the whole file's sector space, so the chain's own length decides how much
        // is read.
        if (!readChain(miniFatStart, quint64(m_sectorCount) << m_sectorShift, table))
            return Status::Damaged;
        m_miniFat.resize(size_t(table.size() / 4));
        for (size_t i = 0; i < m_miniFat.size(); ++i)
            m_miniFat[i] = u32(table.constData() + i * 4);
    }
    // The root entry has to come first because its chain is the mini stream that small streams are
    // cut from.
    if (m_entries.empty() || m_entries.front().type != RootEntry)
        return Status::Damaged;
    const Entry &root = m_entries.front();
    if (root.start != EndOfChain && !readChain(root.start, root.size, m_miniStream))
        return Status::Damaged;
    return Status::Ok;
}

// The allocation table: its sectors are listed in the header and then in a chain of list sectors.
bool CompoundFile::readFat()
{
    const char *h = m_bytes->constData();
    // Sector numbers per sector, 4 bytes each: 128 for 512-byte sectors.
    const quint32 perSector = quint32(1) << (m_sectorShift - 2);
    std::vector<quint32> fatSectors;
    for (int i = 0; i < HeaderFatEntries; ++i)
        fatSectors.push_back(u32(h + 0x4C + i * 4));
    quint32 next = u32(h + 0x44);
    // Counting steps past the sector count stops a list chain that loops back on itself.
    for (quint32 steps = 0; next != EndOfChain && next != FreeSector; ++steps) {
        if (next >= m_sectorCount || steps > m_sectorCount)
            return false;
        const qint64 at = (qint64(next) + 1) << m_sectorShift;
        if (at + (qint64(perSector) * 4) > m_bytes->size())
            return false;
        // Each list sector holds perSector - 1 table sectors; its last slot links to the next list
        // sector.
        for (quint32 i = 0; i + 1 < perSector; ++i)
            fatSectors.push_back(u32(h + at + i * 4));
        next = u32(h + at + (perSector - 1) * 4);
    }
    for (const quint32 sector : fatSectors) {
        if (sector == FreeSector || sector == EndOfChain)
            continue;
        // This caps the table's length, so a header listing the same sector many times cannot grow
        // it without end.
        if (sector >= m_sectorCount || m_fat.size() > size_t(m_sectorCount) + perSector)
            return false;
        const qint64 at = (qint64(sector) + 1) << m_sectorShift;
        // A table sector cut short by the end of the file gives only the whole entries it holds.
        const qint64 available = std::min<qint64>(qint64(perSector) * 4, m_bytes->size() - at) / 4;
        for (qint64 i = 0; i < available; ++i)
            m_fat.push_back(u32(h + at + i * 4));
    }
    return !m_fat.empty();
}

bool CompoundFile::readDirectory(quint32 first)
{
    QByteArray directory;
    if (!readChain(first, quint64(m_sectorCount) << m_sectorShift, directory))
        return false;
    const bool version3 = m_sectorShift == 9;
    for (qsizetype at = 0; at + EntrySize <= directory.size(); at += EntrySize) {
        const char *e = directory.constData() + at;
        Entry entry;
        // The stored length counts bytes including the terminating zero and is capped at 64 bytes:
        // 18 bytes give 8 characters.
        const int nameBytes = std::min<int>(u16(e + 0x40), 64);
        const int chars = std::max(0, nameBytes / 2 - 1); // without the terminating zero
        entry.name = QString::fromUtf16(reinterpret_cast<const char16_t *>(e), chars);
        entry.type = quint8(e[0x42]);
        entry.start = u32(e + 0x74);
        // Version 3 files may leave junk in the size's high half.
        entry.size = version3 ? u32(e + 0x78) : u64(e + 0x78);
        m_entries.push_back(entry);
    }
    return true;
}

bool CompoundFile::chain(const std::vector<quint32> &table, quint32 start, std::vector<quint32> &sectors) const
{
    sectors.clear();
    for (quint32 s = start; s != EndOfChain;) {
        // A walk longer than the table must repeat a sector, so it is rejected as a loop; a free
        // marker also fails here because it is beyond any table index.
        if (s >= table.size() || sectors.size() > table.size())
            return false;
        sectors.push_back(s);
        s = table[s];
    }
    return true;
}

// Reads at most `size` bytes; a chain shorter than the size the directory claims gives what it holds.
bool CompoundFile::readChain(quint32 start, quint64 size, QByteArray &out) const
{
    std::vector<quint32> sectors;
    if (!chain(m_fat, start, sectors))
        return false;
    const qint64 sectorSize = qint64(1) << m_sectorShift;
    // With 512-byte sectors, a claimed size of 1000 and a 3-sector chain, two sectors (1024 bytes)
    // are read and cut to 1000.
    const quint64 wanted = std::min<quint64>(size, quint64(sectors.size()) * quint64(sectorSize));
    out.clear();
    out.reserve(qsizetype(wanted));
    for (const quint32 s : sectors) {
        if (quint64(out.size()) >= wanted)
            break;
        const qint64 at = (qint64(s) + 1) << m_sectorShift;
        const qint64 length = std::min<qint64>(sectorSize, m_bytes->size() - at);
        // A sector that starts at or past the end of the file fails the read, while one that is
        // only cut short is appended as it stands.
        if (length <= 0)
            return false;
        out.append(m_bytes->constData() + at, length);
    }
    if (quint64(out.size()) > wanted)
        out.truncate(qsizetype(wanted));
    return true;
}

bool CompoundFile::readMiniChain(quint32 start, quint64 size, QByteArray &out) const
{
    std::vector<quint32> sectors;
    if (!chain(m_miniFat, start, sectors))
        return false;
    const qint64 sectorSize = qint64(1) << m_miniShift;
    out.clear();
    for (const quint32 s : sectors) {
        if (quint64(out.size()) >= size)
            break;
        // Mini sectors are offsets from the start of the mini stream, with no header to skip, and
        // each must fit inside it whole.
        const qint64 at = qint64(s) << m_miniShift;
        if (at + sectorSize > m_miniStream.size())
            return false;
        out.append(m_miniStream.constData() + at, sectorSize);
    }
    if (quint64(out.size()) > size)
        out.truncate(qsizetype(size));
    return true;
}

const CompoundFile::Entry *CompoundFile::find(const QString &name) const
{
    // Only stream entries match, and the first match wins when names repeat; the pointer stays
    // valid as long as m_entries is unchanged.
    for (const Entry &entry : m_entries)
        if (entry.type == StreamEntry && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

bool CompoundFile::contains(const QString &name) const
{
    return find(name) != nullptr;
}

bool CompoundFile::read(const QString &name, QByteArray &out) const
{
    const Entry *entry = find(name);
    if (!entry)
        return false;
    // A size equal to the cutoff goes to the main table.
    if (entry->size < m_miniCutoff)
        return readMiniChain(entry->start, entry->size, out);
    return readChain(entry->start, entry->size, out);
}

} // namespace kv
