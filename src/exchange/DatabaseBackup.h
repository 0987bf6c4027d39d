#pragma once
// Backup of the working database into a single .bk file: a consistent snapshot of the open main database
// (never a copy of the file a connection holds open), written under a temporary name, checked, then renamed.
#include <QDate>
#include <QString>

namespace kv {

class DatabaseBackup
{
public:
    // The installation's BAKFILE/ folder.
    static QString defaultFolder();
    // "2009-3-5.bk" for the 5th of March 2009: numbers without leading zeros.
    static QString defaultFileName(const QDate &day);
    static QString defaultPath(const QDate &day = QDate::currentDate());

    // Writes the snapshot to `target`, replacing a file there only once the new one is complete and checked.
    // False with errorString() on any failure; a file already at `target` then stays as it was.
    bool run(const QString &target);
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &error);
    QString m_error;
};

} // namespace kv
