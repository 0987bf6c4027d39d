#pragma once
// The 2006 reporting tool's database file (an Access file, cr.mdb) read through libmdb.
#include "exchange/Legacy2006Source.h"

#include <QStringList>

namespace kv {

class MdbLegacy2006Source : public Legacy2006Source
{
public:
    explicit MdbLegacy2006Source(const QString &path);
    ~MdbLegacy2006Source() override;
    MdbLegacy2006Source(const MdbLegacy2006Source &) = delete;
    MdbLegacy2006Source &operator=(const MdbLegacy2006Source &) = delete;

    // Opens the file; false with errorString() when it is missing, empty or not an Access database.
    bool open();

    bool units(QStringList &unitIds) override;
    bool unitInfos(QList<Legacy2006UnitInfo> &rows) override;
    bool cells(QList<Legacy2006Cell> &rows) override;
    bool memos(QList<Legacy2006Memo> &rows) override;
    QString errorString() const override { return m_error; }

private:
    // Reads the named columns of every row of `table` as texts (null: a null QVariant).
    bool readTable(const char *table, const QStringList &columns, QList<QVariantList> &rows);

    QString m_path;
    QString m_error;
    void *m_handle = nullptr; // MdbHandle
};

} // namespace kv
