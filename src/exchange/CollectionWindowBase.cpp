/*
 * A dialog base for collecting packages. The constructor fills a drive combo from the mounted
 * volumes, builds a folder tree over a QFileSystemModel and a file list filtered by pattern(), and
 * opens the kind's home folder when it exists. setFolder() feeds the file list, while
 * folderListed() and folderTreeSorted() keep the chosen folder visible as the model loads in the
 * background. confirm() runs a Collector over the selected files with the window disabled. It then
 * fills the result table, names the refusals, calls yearMerged() for the merged years and reports
 * the outcome's status.
 */
#include "exchange/CollectionWindowBase.h"

#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "ui_CollectionWindowBase.h"
#include "widgets/FormIcon.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>

#include <utility>

namespace kv {

CollectionWindowBase::CollectionWindowBase(PackageKind kind, const QString &objectName, const QString &caption,
                                           const QString &okName, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CollectionWindowBase>()), m_kind(kind),
      m_dirModel(new QFileSystemModel(this))
{
    setObjectName(objectName);
    m_ui->setupUi(this);
    setWindowTitle(caption);
    SetFormIcon(this);
    // The OK button takes the name the subclass passes in.
    m_ui->cmdOk->setObjectName(okName);
    // Both status panels get stretch 1, so they share the bar's width equally; setStatus writes
    // only to the first.
    m_ui->StatusBar1->addWidget(m_ui->StatusBar1_panel1, 1);
    m_ui->StatusBar1->addWidget(m_ui->StatusBar1_panel2, 1);
    m_ui->tblResult->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only volumes that are valid and ready are offered, so a drive without media does not appear.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            m_ui->Drive1->addItem(volume.rootPath());
    // Only folders, without "." and "..", are in the tree; setFolder lists the files separately.
    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The model starts loading from the file system root, so every drive's folders can be reached
    // in the tree.
    m_dirModel->setRootPath(QDir::rootPath());
    m_ui->Dir1->setModel(m_dirModel);
    // After setModel, so that the view has taken in a new order before the folder is looked up.
    connect(m_dirModel, &QFileSystemModel::directoryLoaded, this, &CollectionWindowBase::folderListed);
    connect(m_dirModel, &QFileSystemModel::layoutChanged, this, &CollectionWindowBase::folderTreeSorted);
    // Hides every column but the name.
    for (int c = 1; c < m_dirModel->columnCount(); ++c)
        m_ui->Dir1->hideColumn(c);

    // activated fires only on the user's choice, so setting the current drive in code below does
    // not call selectDrive.
    connect(m_ui->Drive1, &QComboBox::activated, this, &CollectionWindowBase::selectDrive);
    connect(m_ui->Dir1, &QTreeView::clicked, this,
            [this](const QModelIndex &index) { setFolder(m_dirModel->filePath(index)); });
    connect(m_ui->cmdSelectAll, &QPushButton::clicked, this, &CollectionWindowBase::selectAll);
    connect(m_ui->cmdUnselectAll, &QPushButton::clicked, this, &CollectionWindowBase::unselectAll);
    connect(m_ui->cmdRevSelect, &QPushButton::clicked, this, &CollectionWindowBase::invertSelection);
    connect(m_ui->cmdOk, &QPushButton::clicked, this, &CollectionWindowBase::confirm);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    setStatus(QStringLiteral("数据收集"));
    // WSFILE serves upward packages and WZFILE survey packages. If the folder is missing, the
    // lists stay empty until the user picks a drive or folder.
    const QString home = HomePath(kind == PackageKind::Upward ? QStringLiteral("WSFILE") : QStringLiteral("WZFILE"));
    if (QFileInfo(home).isDir()) {
        // The drive whose root holds the home folder is selected; if no entry has that text, the
        // combo keeps its current entry.
        const int drive = m_ui->Drive1->findText(QStorageInfo(home).rootPath());
        if (drive >= 0)
            m_ui->Drive1->setCurrentIndex(drive);
        setFolder(home);
    }
}

CollectionWindowBase::~CollectionWindowBase() = default;

QString CollectionWindowBase::pattern() const
{
    return m_kind == PackageKind::Upward ? QStringLiteral("*.ws") : QStringLiteral("*.wz");
}

QWidget *CollectionWindowBase::extraArea() const
{
    return m_ui->extraArea;
}

void CollectionWindowBase::followFolderTree(QWidget *field)
{
    setTabOrder(m_ui->Dir1, field);
}

void CollectionWindowBase::setFolder(const QString &folder)
{
    // Made absolute so it compares with the absolute paths the model reports to folderListed.
    m_folder = QDir(folder).absolutePath();
    showFolderInTree();
    m_ui->File1->clear();
    // Only files matching pattern() are listed, sorted by name without regard to case.
    const QStringList names = QDir(m_folder).entryList({pattern()}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    m_ui->File1->addItems(names);
}

void CollectionWindowBase::showFolderInTree()
{
    // A folder the model has not loaded yet gives an invalid index. Nothing happens then, and
    // folderListed calls this again once a folder on its path is listed.
    const QModelIndex index = m_dirModel->index(m_folder);
    if (!index.isValid())
        return;
    m_ui->Dir1->setCurrentIndex(index);
    m_ui->Dir1->scrollTo(index);
}

// The model reads folders in the background and sorts each listing a moment after it has arrived, which moves the
// rows under the view: the chosen folder is brought back into view when a folder on its path is listed for the
// first time, and again after the sort that follows. Later listings (the model rereads a folder that changed on
// disk) leave the user's scrolling alone.
void CollectionWindowBase::folderListed(const QString &path)
{
    if (m_listedFolders.contains(path))
        return;
    m_listedFolders.insert(path);
    // The trailing slash keeps a sibling from matching: listing "/data" matches a chosen
    // "/data/x", but not "/data2/x". A root path such as "/" already ends in a slash.
    const QString ancestor = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    if (path == m_folder || m_folder.startsWith(ancestor)) {
        showFolderInTree();
        m_showFolderAfterSort = true;
    }
}

void CollectionWindowBase::folderTreeSorted()
{
    // std::exchange reads and clears the flag in one step, so only the first sort after a matching
    // listing restores the view.
    if (std::exchange(m_showFolderAfterSort, false))
        showFolderInTree();
}

void CollectionWindowBase::selectDrive(int index)
{
    // An index of -1 (no entry) leaves the folder as it is.
    if (index >= 0)
        setFolder(m_ui->Drive1->itemText(index));
}

QStringList CollectionWindowBase::selectedFiles() const
{
    QStringList paths;
    for (int i = 0; i < m_ui->File1->count(); ++i)
        if (m_ui->File1->item(i)->isSelected())
            paths << QDir(m_folder).filePath(m_ui->File1->item(i)->text());
    return paths;
}

QString CollectionWindowBase::statusText(int panel) const
{
    return panel == 0 ? m_ui->StatusBar1_panel1->text() : m_ui->StatusBar1_panel2->text();
}

void CollectionWindowBase::selectAll()
{
    for (int i = 0; i < m_ui->File1->count(); ++i)
        m_ui->File1->item(i)->setSelected(true);
}

void CollectionWindowBase::unselectAll()
{
    for (int i = 0; i < m_ui->File1->count(); ++i)
        m_ui->File1->item(i)->setSelected(false);
}

void CollectionWindowBase::invertSelection()
{
    for (int i = 0; i < m_ui->File1->count(); ++i)
        m_ui->File1->item(i)->setSelected(!m_ui->File1->item(i)->isSelected());
}

void CollectionWindowBase::setBusy(bool busy)
{
    // The extra area is disabled as well, so a subclass's fields, such as the year, cannot change
    // during a run.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_ui->cmdSelectAll, m_ui->cmdUnselectAll, m_ui->cmdRevSelect, m_ui->Drive1,
                                          m_ui->Dir1, m_ui->File1, m_ui->cmdOk, m_ui->cmdCancel, m_ui->extraArea})
        w->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CollectionWindowBase::setStatus(const QString &text)
{
    m_ui->StatusBar1_panel1->setText(text);
    // Events are processed so the new text paints while a blocking run holds the event loop; user
    // input is held back.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CollectionWindowBase::confirm()
{
    const QStringList files = selectedFiles();
    // When checkSelectionFirst() is false, an empty selection still goes to the Collector, which
    // returns NothingSelected; the message is then shown after the run.
    if (files.isEmpty() && checkSelectionFirst()) {
        ShowMessage(QStringLiteral("请选择要收集的文件"), 0);
        return;
    }
    setBusy(true);
    // The collector is given the current unit code as the receiving unit.
    Collector collector(m_kind, Session().CurrentUnitCode);
    m_outcome = collector.run(
        files, chosenYear(),
        [](const QString &detail) {
            // Called when a file to collect has errors; the answer decides whether the run goes
            // on, and detail is shown under the question.
            return AskYesNo(QStringLiteral("待收集的上报文件存在错误，是否继续？\n\n") + detail);
        },
        [this](int value, const QString &status) {
            m_ui->ProgressBar1->setValue(value);
            if (!status.isEmpty())
                setStatus(status);
            else
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    // Restored before any message box or table update, so the cursor and controls come back for
    // every outcome.
    setBusy(false);
    showOutcome();
    showRefusals();
    // With several merged years, yearMerged leaves the combo on the last one in file order.
    for (const FileMergeResult &file : std::as_const(m_outcome.files))
        if (file.merged && !file.year.isEmpty())
            yearMerged(file.year);

    switch (m_outcome.status) {
    case CollectionOutcome::NothingSelected:
        ShowMessage(QStringLiteral("请选择要收集的文件"), 0);
        break;
    case CollectionOutcome::YearNotRead:
        ShowMessage(QStringLiteral("数据库执行错误"), 0);
        break;
    case CollectionOutcome::RegistryNotSynchronised:
    case CollectionOutcome::LogNotReady:
        ShowMessage(QStringLiteral("数据库执行错误：") + m_outcome.error, 0);
        break;
    case CollectionOutcome::YearMissing:
        ShowMessage(QStringLiteral("请先建") + m_outcome.missingYear + QStringLiteral("年度再做收集"), 0);
        // The dialog closes without filling the progress bar, since this case returns instead of
        // breaking.
        reject();
        return;
    case CollectionOutcome::Failed: {
        // The last file in the list is taken as the one that stopped the run. A sender refusal is
        // not repeated here, because showRefusals already named it.
        const FileMergeResult &failed = m_outcome.files.last();
        if (!failed.error.isEmpty() && !failed.senderRefused)
            ShowMessage(failed.fileName + QStringLiteral("：") + failed.error, 0);
        setStatus(QStringLiteral("失败"));
        ShowMessage(QStringLiteral("收集失败"), 0);
        // Read again after a failed run as well as after a completed one, since files before the
        // failure may have been merged.
        reloadApplicationDate();
        break;
    }
    case CollectionOutcome::Completed:
        setStatus(QStringLiteral("完成"));
        m_ui->ProgressBar1->setValue(m_ui->ProgressBar1->maximum());
        ShowMessage(QStringLiteral("收集完成"), 1);
        reloadApplicationDate();
        break;
    }
    // Reached for every status except YearMissing, so the bar always ends full after a run.
    m_ui->ProgressBar1->setValue(m_ui->ProgressBar1->maximum());
}

void CollectionWindowBase::showOutcome()
{
    m_ui->tblResult->setRowCount(0);
    auto add = [this](const QStringList &cells) {
        const int row = m_ui->tblResult->rowCount();
        m_ui->tblResult->insertRow(row);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            // Columns 3 to 6 hold the deleted, inserted, updated and skipped counts and are
            // aligned right.
            if (c >= 3 && c <= 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_ui->tblResult->setItem(row, c, item);
        }
    };
    for (const FileMergeResult &file : std::as_const(m_outcome.files)) {
        // A file that was refused or rolled back changed nothing: it gets one line without counts.
        if (!file.merged) {
            const QString verdict =
                file.tables.isEmpty() ? QStringLiteral("未收集") : QStringLiteral("未收集（已撤销）");
            add({file.fileName, file.unitCode, QString(), QString(), QString(), QString(), QString(),
                 verdict + (file.error.isEmpty() ? QString() : QStringLiteral("：") + file.error)});
            continue;
        }
        const QString verdict = QStringLiteral("已收集");
        // One row for each table, with file name and unit repeated on every row.
        for (const TableMergeResult &t : file.tables)
            add({file.fileName, file.unitCode, t.label, QString::number(t.deleted), QString::number(t.inserted),
                 QString::number(t.updated), QString::number(t.skipped), verdict});
    }
}

// Packages refused because they do not come from below are named before the run's result, which may still be
// "收集完成" for the other files.
void CollectionWindowBase::showRefusals()
{
    QStringList lines;
    for (const FileMergeResult &file : std::as_const(m_outcome.files))
        if (file.senderRefused)
            lines << file.fileName + QStringLiteral("：") + file.error;
    if (!lines.isEmpty())
        ShowMessage(lines.join(QLatin1Char('\n')), 0);
}

void CollectionWindowBase::reloadApplicationDate()
{
    const SessionValues &s = Session();
    // Skipped when IsXUnit holds for the current unit; otherwise the date for the current year and
    // unit replaces the session value.
    if (!IsXUnit(s.CurrentUnitCode))
        Session().ApplicationDate = GetApplicationDate(s.CurrentYear, s.CurrentUnitCode);
}

} // namespace kv
