#pragma once
// What the two collection windows share: the drive, folder and file lists with the three selection buttons,
// progress and status, the run over the selected packages, and the table that shows per file and table what
// was deleted, inserted and skipped, so that an office sees at a glance that every unit arrived complete.
#include "exchange/Collector.h"

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTreeView;

namespace kv {

class SheetView;

class CollectionWindowBase : public QDialog
{
    Q_OBJECT

public:
    ~CollectionWindowBase() override;

    // Points the folder and file lists at `folder`.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    QStringList selectedFiles() const; // full paths, in list order
    QString statusText(int panel = 0) const;
    const CollectionOutcome &lastOutcome() const { return m_outcome; }

protected:
    CollectionWindowBase(PackageKind kind, const QString &objectName, const QString &caption, const QString &okName,
                         QWidget *parent);

    // The year upward packages without a year are merged into.
    virtual QString chosenYear() const { return {}; }
    virtual void yearMerged(const QString &) {}
    // Whether "请选择要收集的文件" is said before the run (survey) or after it.
    virtual bool checkSelectionFirst() const = 0;
    // The application date is read again after a run (an office has none of its own).
    void reloadApplicationDate();
    QString pattern() const;
    void addExtraRow(QWidget *label, QWidget *field);

private:
    void selectDrive(int index);
    void selectAll();
    void unselectAll();
    void invertSelection();
    void confirm();
    void setBusy(bool busy);
    void setStatus(const QString &text);
    void showOutcome();

    PackageKind m_kind;
    QString m_folder;
    CollectionOutcome m_outcome;
    QComboBox *m_drive;
    QTreeView *m_dir;
    QFileSystemModel *m_dirModel;
    QListWidget *m_files;
    QPushButton *m_selectAll;
    QPushButton *m_unselectAll;
    QPushButton *m_revSelect;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QProgressBar *m_progress;
    QStatusBar *m_statusBar;
    QLabel *m_panel1;
    QLabel *m_panel2;
    QTableWidget *m_result;
    QWidget *m_extra;
    SheetView *m_cell;
};

} // namespace kv
