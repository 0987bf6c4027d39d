/*
 * Sets up the help dialog: the browser's search paths, the back, home and close buttons, and the
 * manual help/<manual>.html of the installation, loaded when the file exists. Otherwise the
 * browser shows the path it looked for and isLoaded() stays false.
 */
#include "widgets/HelpWindow.h"

#include "core/Settings.h"
#include "widgets/FormIcon.h"

#include "ui_HelpWindow.h"

#include <QFileInfo>
#include <QUrl>

namespace kv {

HelpWindow::HelpWindow(const QString &manual, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::HelpWindow>())
{
    m_ui->setupUi(this);
    setWindowTitle(manual);
    SetFormIcon(this);
    QTextBrowser *browser = m_ui->txtHelp;
    // Relative file names in the manual's HTML, such as its images, are looked up in these two
    // folders.
    browser->setSearchPaths({HomePath(QStringLiteral("help")), HomePath(QStringLiteral("pic"))});
    connect(m_ui->cmdBack, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(m_ui->cmdHome, &QPushButton::clicked, browser, &QTextBrowser::home);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &QDialog::close);

    const QString path = HomePath(QStringLiteral("help/") + manual + QStringLiteral(".html"));
    if (QFileInfo::exists(path)) {
        browser->setSource(QUrl::fromLocalFile(path));
        m_loaded = true;
    } else {
        browser->setPlainText(QStringLiteral("找不到帮助文件：") + path);
    }
}

HelpWindow::~HelpWindow() = default;

QTextBrowser *HelpWindow::browser() const
{
    return m_ui->txtHelp;
}

} // namespace kv
