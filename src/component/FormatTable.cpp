/*
 * Interns cell formats: a QHash keyed by the whole CellFormat maps each distinct format to its
 * position in a list, so equal formats share one index. clear() empties both and interns the
 * default again, which keeps index 0 the default. qHash mixes the font, flags, alignments, number
 * style, colours and borders into the hash the lookup uses.
 */
#include "FormatTable.h"

namespace kv {

size_t qHash(const CellFormat &f, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, f.fontFamily);
    seed = combine(seed, f.fontSize);
    // The five flags are packed into one int's bits so they are hashed in a single step.
    seed = combine(seed, (int(f.bold) << 0) | (int(f.italic) << 1) | (int(f.underline) << 2) | (int(f.wrapText) << 3) |
                             (int(f.thousands) << 4));
    // The shifted fields may overlap in bits; that only costs hash collisions, since equal keys
    // are still decided by comparing whole formats.
    seed = combine(seed, (int(f.horizontal) << 8) | (int(f.vertical) << 4) | int(f.numberStyle));
    seed = combine(seed, f.decimals);
    seed = combine(seed, f.textColour);
    // A missing background hashes as −1, which no colour widened to qint64 can equal.
    seed = combine(seed, f.background ? qint64(*f.background) : qint64(-1));
    for (int side = 0; side < 4; ++side) {
        seed = combine(seed, int(f.borders[side]));
        seed = combine(seed, f.borderColours[side]);
    }
    return seed;
}

FormatTable::FormatTable()
{
    clear();
}

int FormatTable::intern(const CellFormat &format)
{
    const auto found = m_index.constFind(format);
    if (found != m_index.cend())
        return found.value();
    const int index = int(m_formats.size());
    m_formats.append(format);
    m_index.insert(format, index);
    return index;
}

const CellFormat &FormatTable::at(int index) const
{
    // A bad index gives the default format rather than failing.
    if (index < 0 || index >= m_formats.size())
        return m_formats.first();
    return m_formats[index];
}

void FormatTable::clear()
{
    m_formats.clear();
    m_index.clear();
    intern(CellFormat());
}

} // namespace kv
