#include "exchange/CollectionWindowBase.h"

#include "component/SheetView.h"
#include "core/Database.h"
#include "core/Helpers.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStorageInfo>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace kv {

CollectionWindowBase::CollectionWindowBase(PackageKind kind, const QString &objectName, const QString &caption,
                                           const QString &okName, QWidget *parent)
    : QDialog(parent), m_kind(kind)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    SetFormIcon(this);

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto *driveLabel = new QLabel(QStringLiteral("驱动器"), frame);
    driveLabel->setObjectName(QStringLiteral("Label4"));
    m_drive = new QComboBox(frame);
    m_drive->setObjectName(QStringLiteral("Drive1"));
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            m_drive->addItem(volume.rootPath());
    auto *dirLabel = new QLabel(QStringLiteral("文件夹"), frame);
    dirLabel->setObjectName(QStringLiteral("Label5"));
    m_dirModel = new QFileSystemModel(this);
    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_dirModel->setRootPath(QDir::rootPath());
    m_dir = new QTreeView(frame);
    m_dir->setObjectName(QStringLiteral("Dir1"));
    m_dir->setModel(m_dirModel);
    for (int c = 1; c < m_dirModel->columnCount(); ++c)
        m_dir->hideColumn(c);
    m_dir->setHeaderHidden(true);
    auto *fileLabel = new QLabel(QStringLiteral("文件"), frame);
    fileLabel->setObjectName(QStringLiteral("Label6"));
    m_files = new QListWidget(frame);
    m_files->setObjectName(QStringLiteral("File1"));
    m_files->setSelectionMode(QAbstractItemView::MultiSelection);
    m_selectAll = new QPushButton(QStringLiteral("全选"), frame);
    m_selectAll->setObjectName(QStringLiteral("cmdSelectAll"));
    m_unselectAll = new QPushButton(QStringLiteral("全清"), frame);
    m_unselectAll->setObjectName(QStringLiteral("cmdUnselectAll"));
    m_revSelect = new QPushButton(QStringLiteral("反选"), frame);
    m_revSelect->setObjectName(QStringLiteral("cmdRevSelect"));
    m_extra = new QWidget(frame);
    auto *extraLayout = new QGridLayout(m_extra);
    extraLayout->setContentsMargins(0, 0, 0, 0);

    auto *grid = new QGridLayout(frame);
    grid->addWidget(driveLabel, 0, 0);
    grid->addWidget(m_drive, 1, 0);
    grid->addWidget(dirLabel, 2, 0);
    grid->addWidget(m_dir, 3, 0);
    grid->addWidget(fileLabel, 0, 1);
    grid->addWidget(m_files, 1, 1, 3, 1);
    auto *selection = new QHBoxLayout;
    selection->addWidget(m_selectAll);
    selection->addWidget(m_unselectAll);
    selection->addWidget(m_revSelect);
    selection->addStretch();
    grid->addLayout(selection, 4, 1);
    grid->addWidget(m_extra, 4, 0);

    m_result = new QTableWidget(0, 8, this);
    m_result->setObjectName(QStringLiteral("tblResult"));
    m_result->setHorizontalHeaderLabels({QStringLiteral("文件"), QStringLiteral("单位"), QStringLiteral("数据表"),
                                         QStringLiteral("删除"), QStringLiteral("插入"), QStringLiteral("更新"),
                                         QStringLiteral("跳过"), QStringLiteral("结果")});
    m_result->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_result->verticalHeader()->hide();
    m_result->verticalHeader()->setDefaultSectionSize(22);
    m_result->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_result->horizontalHeader()->setStretchLastSection(true);
    m_result->setMinimumHeight(160);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 7);
    m_progress->setValue(0);
    m_ok = new QPushButton(QStringLiteral("确认(&O)"), this);
    m_ok->setObjectName(okName);
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_panel1 = new QLabel(m_statusBar);
    m_panel2 = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_panel1, 1);
    m_statusBar->addWidget(m_panel2, 1);
    m_cell = new SheetView(this);
    m_cell->setObjectName(QStringLiteral("CellMain"));
    m_cell->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(m_result);
    layout->addLayout(buttons);
    layout->addWidget(m_statusBar);
    resize(760, 560);

    connect(m_drive, &QComboBox::activated, this, &CollectionWindowBase::selectDrive);
    connect(m_dir, &QTreeView::clicked, this,
            [this](const QModelIndex &index) { setFolder(m_dirModel->filePath(index)); });
    connect(m_selectAll, &QPushButton::clicked, this, &CollectionWindowBase::selectAll);
    connect(m_unselectAll, &QPushButton::clicked, this, &CollectionWindowBase::unselectAll);
    connect(m_revSelect, &QPushButton::clicked, this, &CollectionWindowBase::invertSelection);
    connect(m_ok, &QPushButton::clicked, this, &CollectionWindowBase::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setStatus(QStringLiteral("数据收集"));
    const QString home = HomePath(kind == PackageKind::Upward ? QStringLiteral("WSFILE") : QStringLiteral("WZFILE"));
    if (QFileInfo(home).isDir()) {
        const int drive = m_drive->findText(QStorageInfo(home).rootPath());
        if (drive >= 0)
            m_drive->setCurrentIndex(drive);
        setFolder(home);
    }
}

CollectionWindowBase::~CollectionWindowBase() = default;

QString CollectionWindowBase::pattern() const
{
    return m_kind == PackageKind::Upward ? QStringLiteral("*.ws") : QStringLiteral("*.wz");
}

void CollectionWindowBase::addExtraRow(QWidget *label, QWidget *field)
{
    auto *grid = static_cast<QGridLayout *>(m_extra->layout());
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

void CollectionWindowBase::setFolder(const QString &folder)
{
    m_folder = QDir(folder).absolutePath();
    const QModelIndex index = m_dirModel->index(m_folder);
    if (index.isValid()) {
        m_dir->setCurrentIndex(index);
        m_dir->scrollTo(index);
    }
    m_files->clear();
    const QStringList names = QDir(m_folder).entryList({pattern()}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    m_files->addItems(names);
}

void CollectionWindowBase::selectDrive(int index)
{
    if (index >= 0)
        setFolder(m_drive->itemText(index));
}

QStringList CollectionWindowBase::selectedFiles() const
{
    QStringList paths;
    for (int i = 0; i < m_files->count(); ++i)
        if (m_files->item(i)->isSelected())
            paths << QDir(m_folder).filePath(m_files->item(i)->text());
    return paths;
}

QString CollectionWindowBase::statusText(int panel) const
{
    return panel == 0 ? m_panel1->text() : m_panel2->text();
}

void CollectionWindowBase::selectAll()
{
    for (int i = 0; i < m_files->count(); ++i)
        m_files->item(i)->setSelected(true);
}

void CollectionWindowBase::unselectAll()
{
    for (int i = 0; i < m_files->count(); ++i)
        m_files->item(i)->setSelected(false);
}

void CollectionWindowBase::invertSelection()
{
    for (int i = 0; i < m_files->count(); ++i)
        m_files->item(i)->setSelected(!m_files->item(i)->isSelected());
}

void CollectionWindowBase::setBusy(bool busy)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_selectAll, m_unselectAll, m_revSelect, m_drive, m_dir, m_files,
                                                       m_ok, m_cancel, m_extra})
        w->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CollectionWindowBase::setStatus(const QString &text)
{
    m_panel1->setText(text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CollectionWindowBase::confirm()
{
    const QStringList files = selectedFiles();
    if (files.isEmpty() && checkSelectionFirst()) {
        ShowMessage(QStringLiteral("请选择要收集的文件"), 0);
        return;
    }
    setBusy(true);
    Collector collector(m_kind);
    m_outcome = collector.run(
        files, chosenYear(), [] { return AskYesNo(QStringLiteral("待收集的上报文件存在错误，是否继续？")); },
        [this](int value, const QString &status) {
            m_progress->setValue(value);
            if (!status.isEmpty())
                setStatus(status);
            else
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    setBusy(false);
    showOutcome();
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
    case CollectionOutcome::YearMissing:
        ShowMessage(QStringLiteral("请先建") + m_outcome.missingYear + QStringLiteral("年度再做收集"), 0);
        reject();
        return;
    case CollectionOutcome::Failed: {
        const FileMergeResult &failed = m_outcome.files.last();
        if (!failed.error.isEmpty())
            ShowMessage(failed.fileName + QStringLiteral("：") + failed.error, 0);
        setStatus(QStringLiteral("失败"));
        ShowMessage(QStringLiteral("收集失败"), 0);
        reloadApplicationDate();
        break;
    }
    case CollectionOutcome::Completed:
        setStatus(QStringLiteral("完成"));
        m_progress->setValue(m_progress->maximum());
        ShowMessage(QStringLiteral("收集完成"), 1);
        reloadApplicationDate();
        break;
    }
    m_progress->setValue(m_progress->maximum());
}

void CollectionWindowBase::showOutcome()
{
    m_result->setRowCount(0);
    auto add = [this](const QStringList &cells) {
        const int row = m_result->rowCount();
        m_result->insertRow(row);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c >= 3 && c <= 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_result->setItem(row, c, item);
        }
    };
    for (const FileMergeResult &file : std::as_const(m_outcome.files)) {
        const QString verdict = file.merged ? QStringLiteral("已收集") : QStringLiteral("未收集（已撤销）");
        if (file.tables.isEmpty())
            add({file.fileName, file.unitCode, QString(), QString(), QString(), QString(), QString(),
                 verdict + (file.error.isEmpty() ? QString() : QStringLiteral("：") + file.error)});
        for (const TableMergeResult &t : file.tables)
            add({file.fileName, file.unitCode, t.label, QString::number(t.deleted), QString::number(t.inserted),
                 QString::number(t.updated), QString::number(t.skipped), verdict});
    }
}

void CollectionWindowBase::reloadApplicationDate()
{
    const SessionValues &s = Session();
    if (!IsXUnit(s.CurrentUnitCode))
        Session().ApplicationDate = GetApplicationDate(s.CurrentYear, s.CurrentUnitCode);
}

} // namespace kv
