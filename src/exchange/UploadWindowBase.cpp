/*
 * Carries the shared upload dialog. A click on cmdOk runs confirm(), which calls the subclass
 * hooks in a fixed order: checkBeforePath, the path checks, the control-number check and
 * confirmBeforeWriting. It then runs buildPackage into a streaming PackageWriter over the window's
 * own Workbook, and saves to the trimmed path under memberName(). The workbook is reset after
 * every attempt, and setBusy brackets the writing. setStatus processes pending non-input events,
 * so status text repaints during long builds.
 */
#include "exchange/UploadWindowBase.h"

#include "component/Workbook.h"
#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "exchange/PackageWriter.h"
#include "exchange/UploadChecks.h"
#include "ui_UploadWindowBase.h"
#include "widgets/FormIcon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryFile>

namespace kv {

UploadWindowBase::UploadWindowBase(const QString &objectName, const QString &caption, const QString &extension,
                                   QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::UploadWindowBase>()), m_extension(extension),
      m_workbook(new Workbook(this))
{
    setObjectName(objectName);
    m_ui->setupUi(this);
    setWindowTitle(caption);
    SetFormIcon(this);
    // The extension fills the placeholder in the label's designed text.
    m_ui->Label2->setText(m_ui->Label2->text().arg(extension));
    m_ui->StatusBar1->addWidget(m_ui->StatusBar1_panel1, 1);
    m_ui->StatusBar1->addWidget(m_ui->StatusBar1_panel2, 1);
    m_ui->CellMain->setWorkbook(m_workbook);

    connect(m_ui->cmdBrows, &QPushButton::clicked, this, &UploadWindowBase::browse);
    connect(m_ui->cmdOk, &QPushButton::clicked, this, &UploadWindowBase::confirm);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

UploadWindowBase::~UploadWindowBase()
{
    m_ui->CellMain->setWorkbook(nullptr);
}

QString UploadWindowBase::filePath() const
{
    return m_ui->txtFilePath->text();
}

void UploadWindowBase::setFilePath(const QString &path)
{
    // Strips line breaks, turns backslashes into slashes and collapses repeated slashes, so
    // C:\a\\b.ws becomes C:/a/b.ws.
    QString p = path;
    p.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.contains(QLatin1String("//")))
        p.replace(QLatin1String("//"), QLatin1String("/"));
    m_ui->txtFilePath->setText(p);
}

QString UploadWindowBase::statusText(int panel) const
{
    return panel == 0 ? m_ui->StatusBar1_panel1->text() : m_ui->StatusBar1_panel2->text();
}

void UploadWindowBase::setStatus(const QString &text)
{
    m_ui->StatusBar1_panel1->setText(text);
    // Input events stay queued, so no click reaches the window while it works, yet the label still
    // repaints.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void UploadWindowBase::setProgress(int value)
{
    m_ui->ProgressBar1->setValue(value);
}

void UploadWindowBase::browse()
{
    const QFileInfo current(filePath());
    // Offers the current folder plus the base name without its extension as the starting name.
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
        m_ui->txtFilePath->setFocus();
        return false;
    }
    const QFileInfo info(path);
    // The suffix is compared lower-cased, so b.WS passes for ws.
    if (info.suffix().toLower() != m_extension) {
        ShowMessage(QStringLiteral("文件名后缀应为.") + m_extension, 0);
        m_ui->txtFilePath->setFocus();
        return false;
    }
    const QString folder = info.absolutePath();
    // Write test with a file of its own name, so that no file of the user's is touched.
    QTemporaryFile probe(folder + QStringLiteral("/world.XXXXXX.txt"));
    // The folder counts as writable only if the probe opens, takes all five bytes and flushes; the
    // probe is removed in every case.
    const bool writable = probe.open() && probe.write("temp\n") == 5 && probe.flush();
    probe.remove();
    // An existing folder that cannot be written is reported as write-protected; a missing folder
    // is created, and a failure to create it gives the same message.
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
            m_ui->txtFilePath->setFocus();
            return false;
        }
        // The file keeps its place until the new package replaces it in one step.
        if (!(QFile::permissions(path) & QFileDevice::WriteOwner) || info.isDir()) {
            ShowMessage(QStringLiteral("只读文件不能覆盖"), 0);
            return false;
        }
    }
    return true;
}

void UploadWindowBase::setBusy(bool busy)
{
    m_ui->txtFilePath->setEnabled(!busy);
    m_ui->cmdBrows->setEnabled(!busy);
    m_ui->cmdCancel->setEnabled(!busy);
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
    // Runs after the path checks, so a bad path is reported before any database sum is taken.
    if (!UploadChecks::withinControlNumber(s.CurrentUnitCode, s.CurrentYear, s.SBFlag)) {
        ShowMessage(QStringLiteral("上报数据超出控制数范围,请调整后再行上报"), 0);
        return;
    }
    if (!confirmBeforeWriting())
        return;
    setBusy(true);
    PackageWriter writer(*m_workbook);
    writer.setStreaming(true); // an office's package may hold hundreds of thousands of rows
    // save runs only when buildPackage succeeded; a failure in either leaves ok false.
    const bool ok = buildPackage(writer) && writer.save(filePath().trimmed(), memberName());
    // Reset on both paths, so the rows built for the package do not stay in the window's workbook.
    m_workbook->reset();
    setBusy(false);
    if (!ok) {
        // Nothing is written: a package with missing rows would delete them at the receiver.
        m_ui->StatusBar1_panel1->setText(QStringLiteral("失败"));
        ShowMessage(QStringLiteral("上报失败：") + writer.errorString(), 0);
        return;
    }
    m_ui->StatusBar1_panel1->setText(QStringLiteral("完成"));
    // Progress jumps to its maximum, whatever the build last reported.
    m_ui->ProgressBar1->setValue(m_ui->ProgressBar1->maximum());
    // The subclass decides the final message and whether the window closes.
    finished();
}

} // namespace kv
