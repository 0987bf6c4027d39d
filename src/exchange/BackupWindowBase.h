#pragma once
// What the backup and the restore window share: the backup file field with its browse button, the two buttons
// and the status line.
#include <QDialog>

#include <memory>

namespace kv {

namespace Ui {
class BackupWindowBase;
}

class BackupWindowBase : public QDialog
{
    Q_OBJECT

public:
    ~BackupWindowBase() override;

    QString filePath() const;
    // Shows `path` with "\" as "/", doubled separators reduced and line breaks removed.
    void setFilePath(const QString &path);
    QString statusText() const;

protected:
    // `writesFile`: the browse dialog asks for a file to write (backup) instead of one to read (restore).
    BackupWindowBase(const QString &objectName, const QString &caption, bool writesFile, QWidget *parent);

    virtual void confirm() = 0;
    // The file dialog; false when the user cancelled.
    bool browse();
    void setStatus(const QString &text);
    void setBusy(bool busy);

private:
    std::unique_ptr<Ui::BackupWindowBase> m_ui;
    bool m_writesFile;
};

} // namespace kv
