#pragma once
// What the two collection windows share: the drive, folder and file lists with the three selection buttons,
// progress and status, the run over the selected packages, and the table that shows per file and table what
// was deleted, inserted and skipped, so that an office sees at a glance that every unit arrived complete.
#include "exchange/Collector.h"

#include <QDialog>
#include <QSet>

#include <memory>

class QFileSystemModel;

namespace kv {

namespace Ui {
class CollectionWindowBase;
}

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
    // The empty area below the folder tree, for the fields a window adds (set up on it with their own form).
    QWidget *extraArea() const;
    // Puts a field of the extra area after the folder tree in the tab order.
    void followFolderTree(QWidget *field);

private:
    void showFolderInTree();
    void folderListed(const QString &path);
    void folderTreeSorted();
    void selectDrive(int index);
    void selectAll();
    void unselectAll();
    void invertSelection();
    void confirm();
    void setBusy(bool busy);
    void setStatus(const QString &text);
    void showOutcome();
    void showRefusals();

    std::unique_ptr<Ui::CollectionWindowBase> m_ui;
    PackageKind m_kind;
    QString m_folder;
    CollectionOutcome m_outcome;
    QFileSystemModel *m_dirModel;
    QSet<QString> m_listedFolders; // folders whose listing the tree's model has read
    bool m_showFolderAfterSort = false;
};

} // namespace kv
