/*
 * A dialog that converts an old Access report file into a SQLite database of this program. It
 * starts with two paths read from the settings of both programs, which the browse buttons can
 * replace. Collecting checks that both files exist and asks for confirmation. It then opens the
 * source through a replaceable factory and picks a connection to the target. Converter2006 does
 * the work while the progress bar follows it, and the outcome's status chooses the closing
 * message. setBusy brackets the work so the buttons cannot start a second run or close the dialog.
 */
#include "exchange/ConvertWindow.h"

#include "core/Database.h"
#include "core/Interaction.h"
#include "core/Settings.h"
#include "exchange/Converter2006.h"
#include "exchange/DatabaseFiles.h"
#include "exchange/MdbLegacy2006Source.h"
#include "ui_ConvertWindow.h"
#include "widgets/FormIcon.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>

namespace kv {

namespace {

// A target other than the working database is opened under this name and removed after each
// collection, so the next one can add it afresh.
const QString kTargetConnection = QStringLiteral("Convert2006Target");

// The default factory returns null with the reader's error text when the file cannot be opened.
std::unique_ptr<Legacy2006Source> openAccessFile(const QString &path, QString *error)
{
    auto source = std::make_unique<MdbLegacy2006Source>(path);
    if (!source->open()) {
        *error = source->errorString();
        return nullptr;
    }
    return source;
}

// A blank or whitespace-only folder falls back; for example "  /data " gives "/data".
QString folderOr(const QString &folder, const QString &fallback)
{
    return folder.trimmed().isEmpty() ? fallback : folder.trimmed();
}

} // namespace

ConvertWindow::ConvertWindow(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ConvertWindow>()), m_sourceFactory(openAccessFile)
{
    setObjectName(QStringLiteral("frm_Convert"));
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("收集2006年数据"));
    SetFormIcon(this);
    m_ui->Text1->setText(defaultSourcePath());
    m_ui->Text2->setText(defaultTargetPath());
    m_ui->ProBar->setValue(0);
    // Command2 browses for the source, Command3 for the target, Command1 collects and Command4
    // closes the dialog.
    connect(m_ui->Command2, &QPushButton::clicked, this, [this] { browse(true); });
    connect(m_ui->Command3, &QPushButton::clicked, this, [this] { browse(false); });
    connect(m_ui->Command1, &QPushButton::clicked, this, &ConvertWindow::collect);
    connect(m_ui->Command4, &QPushButton::clicked, this, &QDialog::reject);
}

ConvertWindow::~ConvertWindow() = default;

QString ConvertWindow::defaultSourcePath()
{
    // The earlier tool registered its folder under its own name.
    QSettings earlier(QStringLiteral("vivave"), QStringLiteral("vivave"));
    earlier.beginGroup(QStringLiteral("vrql"));
    return folderOr(earlier.value(QStringLiteral("path")).toString(), HomeDir()) + QStringLiteral("/db/cr.mdb");
}

QString ConvertWindow::defaultTargetPath()
{
    return folderOr(UserSetting(QStringLiteral("PATH")).toString(), HomeDir()) + QStringLiteral("/db/da.db");
}

void ConvertWindow::browse(bool source)
{
    const QString chosen = Interaction::instance()->openFileName(
        QStringLiteral("选择文件"), HomePath(QStringLiteral("db/")),
        source ? QStringLiteral("Access数据库文件 (*.mdb)") : QStringLiteral("数据库文件 (*.db)"));
    // A cancelled dialog returns an empty name and leaves the field unchanged.
    if (!chosen.isEmpty())
        (source ? m_ui->Text1 : m_ui->Text2)->setText(chosen);
}

// Calls must come in pairs, since each override cursor set is undone by one restore.
void ConvertWindow::setBusy(bool busy)
{
    m_ui->Command1->setEnabled(!busy);
    m_ui->Command4->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ConvertWindow::collect()
{
    const QString sourcePath = m_ui->Text1->text().trimmed();
    const QString targetPath = m_ui->Text2->text().trimmed();
    if (!QFileInfo(sourcePath).isFile()) {
        ShowMessage(QStringLiteral("2006年数据库文件不存在,请重新选择"), 0);
        return;
    }
    if (!QFileInfo(targetPath).isFile()) {
        ShowMessage(QStringLiteral("新数据库文件不存在,请重新选择"), 0);
        return;
    }
    if (!Interaction::instance()->question(QStringLiteral("2006数据收集"),
                                           QStringLiteral("您确定将2006年的数据收集吗？")))
        return;
    setBusy(true);
    m_ui->ProBar->setValue(0);
    QString error;
    Conversion2006Outcome outcome;
    // If the factory fails, outcome keeps its default status Failed, and the failure message shows
    // the factory's error.
    if (std::unique_ptr<Legacy2006Source> source = m_sourceFactory(sourcePath, &error)) {
        // The working database is written through its own connection; another file through one of its own.
        const bool live = IsOpen(Db::Main) && DatabaseFiles::sameFile(targetPath, MainDatabasePath());
        {
            // The inner block ends the last QSqlDatabase handle before removeDatabase, which Qt
            // requires of a connection it removes.
            QSqlDatabase target =
                live ? Connection(Db::Main) : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kTargetConnection);
            if (!live) {
                target.setDatabaseName(targetPath);
                // Waits up to 5000 ms for a lock held by another connection instead of failing at
                // once.
                target.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            }
            // A target that is not SQLite by its header, or will not open, is reported with the
            // missing-year-tables message.
            if (live || (DatabaseFiles::fileKind(targetPath) == DatabaseFiles::FileKind::SQLite && target.open())) {
                outcome = Converter2006(target).run(*source, [this](int done, int total) {
                    m_ui->ProBar->setMaximum(total);
                    m_ui->ProBar->setValue(done);
                    // Repaints the bar during the long run while clicks and keys stay queued.
                    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
            } else {
                outcome.status = Conversion2006Outcome::MissingYearTables;
            }
            // Only the connection opened here is closed; the working database stays open.
            if (!live)
                target.close();
        }
        if (!live)
            QSqlDatabase::removeDatabase(kTargetConnection);
        error = outcome.error;
    }
    setBusy(false);
    switch (outcome.status) {
    case Conversion2006Outcome::Completed:
        ShowMessage(QStringLiteral("收集完成"), 1);
        break;
    case Conversion2006Outcome::MissingYearTables:
        ShowMessage(QStringLiteral("请先建2006年度再做收集"), 0);
        break;
    case Conversion2006Outcome::Failed:
        // The bar is reset so a failed run does not look partly done.
        m_ui->ProBar->setValue(0);
        ShowMessage(QStringLiteral("收集失败：") + error, 0);
        break;
    }
}

} // namespace kv
