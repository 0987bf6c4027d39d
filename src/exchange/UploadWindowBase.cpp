#include "exchange/UploadWindowBase.h"

#include "component/SheetView.h"
#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "exchange/PackageWriter.h"
#include "exchange/UploadChecks.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace kv {

UploadWindowBase::UploadWindowBase(const QString &objectName, const QString &caption, const QString &extension,
                                   QWidget *parent)
    : QDialog(parent), m_extension(extension), m_workbook(new Workbook(this))
{
    setObjectName(objectName);
    setWindowTitle(caption);
    SetFormIcon(this);

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *label = new QLabel(QStringLiteral("上报文件"), frame);
    label->setObjectName(QStringLiteral("Label1"));
    m_path = new QLineEdit(frame);
    m_path->setObjectName(QStringLiteral("txtFilePath"));
    m_path->setMinimumWidth(420);
    m_browse = new QPushButton(QStringLiteral("浏览(&B).."), frame);
    m_browse->setObjectName(QStringLiteral("cmdBrows"));
    m_hint = new QLabel(QStringLiteral("文件名： 文件路径  ＋单位编码＋单位名称 ＋\".") + extension + QLatin1Char('"'),
                        frame);
    m_hint->setObjectName(QStringLiteral("Label2"));
    auto *grid = new QGridLayout(frame);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_path, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(m_hint, 1, 1, 1, 2);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 7);
    m_progress->setValue(0);
    m_ok = new QPushButton(QStringLiteral("确认(&O)"), this);
    m_ok->setObjectName(QStringLiteral("cmdOk"));
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_panel1 = new QLabel(QStringLiteral("数据上报"), m_statusBar);
    m_panel2 = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_panel1, 1);
    m_statusBar->addWidget(m_panel2, 1);
    // The hidden report component in which the workbook is built.
    m_cell = new SheetView(this);
    m_cell->setObjectName(QStringLiteral("CellMain"));
    m_cell->setWorkbook(m_workbook);
    m_cell->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    layout->addWidget(m_statusBar);

    connect(m_browse, &QPushButton::clicked, this, &UploadWindowBase::browse);
    connect(m_ok, &QPushButton::clicked, this, &UploadWindowBase::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

UploadWindowBase::~UploadWindowBase()
{
    m_cell->setWorkbook(nullptr);
}

QString UploadWindowBase::filePath() const
{
    return m_path->text();
}

void UploadWindowBase::setFilePath(const QString &path)
{
    QString p = path;
    p.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.contains(QLatin1String("//")))
        p.replace(QLatin1String("//"), QLatin1String("/"));
    m_path->setText(p);
}

QString UploadWindowBase::statusText(int panel) const
{
    return panel == 0 ? m_panel1->text() : m_panel2->text();
}

void UploadWindowBase::setStatus(const QString &text)
{
    m_panel1->setText(text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void UploadWindowBase::setProgress(int value)
{
    m_progress->setValue(value);
}

void UploadWindowBase::browse()
{
    const QFileInfo current(filePath());
    const QString chosen = Interaction::instance()->saveFileName(
        QStringLiteral("选择文件夹"), current.absolutePath() + QLatin1Char('/') + current.completeBaseName(),
        QStringLiteral("档案上报数据 (*.") + m_extension + QLatin1Char(')'));
    if (!chosen.isEmpty())
        setFilePath(chosen);
}

bool UploadWindowBase::checkPath()
{
    const QString path = filePath().trimmed();
    if (path.isEmpty()) {
        ShowMessage(QStringLiteral("请输入文件路径"), 0);
        m_path->setFocus();
        return false;
    }
    const QFileInfo info(path);
    if (info.suffix().toLower() != m_extension) {
        ShowMessage(QStringLiteral("文件名后缀应为.") + m_extension, 0);
        m_path->setFocus();
        return false;
    }
    const QString folder = info.absolutePath();
    // Write test with a file of its own name, so that no file of the user's is touched.
    QTemporaryFile probe(folder + QStringLiteral("/world.XXXXXX.txt"));
    const bool writable = probe.open() && probe.write("temp\n") == 5 && probe.flush();
    probe.remove();
    if (!writable) {
        if (QFileInfo(folder).isDir()) {
            ShowMessage(QStringLiteral("磁盘写保护"), 0);
            return false;
        }
        if (!QDir().mkpath(folder)) {
            ShowMessage(QStringLiteral("磁盘写保护"), 0);
            return false;
        }
    }
    if (info.exists()) {
        if (!AskYesNo(QStringLiteral("上报文件：\n") + path + QStringLiteral("已经存在，是否覆盖？"))) {
            m_path->setFocus();
            return false;
        }
        // The file keeps its place until the new package replaces it in one step.
        if (!(QFile::permissions(path) & QFileDevice::WriteOwner) || info.isDir()) {
            QApplication::restoreOverrideCursor();
            ShowMessage(QStringLiteral("只读文件不能覆盖"), 0);
            return false;
        }
    }
    return true;
}

void UploadWindowBase::setBusy(bool busy)
{
    m_path->setEnabled(!busy);
    m_browse->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void UploadWindowBase::confirm()
{
    if (!checkBeforePath() || !checkPath())
        return;
    const SessionValues &s = Session();
    if (!UploadChecks::withinControlNumber(s.CurrentUnitCode, s.CurrentYear, s.SBFlag)) {
        ShowMessage(QStringLiteral("上报数据超出控制数范围,请调整后再行上报"), 0);
        return;
    }
    setBusy(true);
    PackageWriter writer(*m_workbook);
    const bool ok = buildPackage(writer) && writer.save(filePath().trimmed(), memberName());
    m_workbook->reset();
    setBusy(false);
    if (!ok) {
        // Nothing is written: a package with missing rows would delete them at the receiver.
        m_panel1->setText(QStringLiteral("失败"));
        ShowMessage(QStringLiteral("上报失败：") + writer.errorString(), 0);
        return;
    }
    m_panel1->setText(QStringLiteral("完成"));
    m_progress->setValue(m_progress->maximum());
    finished();
}

} // namespace kv
