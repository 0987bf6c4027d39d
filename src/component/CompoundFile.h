#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace kv {

// The streams of a compound file (the container of Excel 97-2003 workbooks), read from memory. Every sector
// chain is followed with a step cap, so a looping or truncated table ends in a refusal, never a hang.
class CompoundFile
{
public:
    enum class Status
    {
        Ok,
        NotCompound, // no compound file header
        Damaged,     // header, allocation table or directory cannot be followed
    };

    // `bytes` must outlive this object.
    Status open(const QByteArray &bytes);

    bool contains(const QString &name) const; // a stream of that name, compared without case
    // The stream's bytes; false when absent or when its sectors cannot be followed.
    bool read(const QString &name, QByteArray &out) const;

private:
    struct Entry
    {
        QString name;
        quint8 type = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    bool readFat();
    bool readDirectory(quint32 first);
    bool chain(const std::vector<quint32> &table, quint32 start, std::vector<quint32> &sectors) const;
    bool readChain(quint32 start, quint64 size, QByteArray &out) const;
    bool readMiniChain(quint32 start, quint64 size, QByteArray &out) const;
    const Entry *find(const QString &name) const;

    const QByteArray *m_bytes = nullptr;
    int m_sectorShift = 9;
    int m_miniShift = 6;
    quint32 m_miniCutoff = 4096;
    quint32 m_sectorCount = 0;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
};

} // namespace kv
