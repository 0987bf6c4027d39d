/*
 * A modeless-capable help dialog that shows one HTML manual from the installation's help folder in
 * a QTextBrowser, with back, contents and close buttons above it. The constructor does all the
 * work. When the manual file is missing, the browser shows the path it looked for instead, and
 * isLoaded() stays false.
 */
#include "survey/SurveyHelpWindow.h"

#include "core/Settings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

SurveyHelpWindow::SurveyHelpWindow(const QString &manual, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Tamsel帮助"));
    setWindowTitle(manual);
    SetFormIcon(this);
    resize(860, 640);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    // Links are not handed to the system browser, so clicking one navigates inside this viewer.
    m_browser->setOpenExternalLinks(false);
    // Relative links and images in the manual are resolved against both the help and pic folders.
    m_browser->setSearchPaths({HomePath(QStringLiteral("help")), HomePath(QStringLiteral("pic"))});

    auto *back = new QPushButton(QStringLiteral("后退"), this);
    auto *home = new QPushButton(QStringLiteral("目录"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(home);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);
    // The back and contents buttons use the browser's own history. "目录" returns to the first
    // source that was set.
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(home, &QPushButton::clicked, m_browser, &QTextBrowser::home);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    const QString path = HomePath(QStringLiteral("help/") + manual + QStringLiteral(".html"));
    // Only an existing file is loaded. Otherwise the dialog still opens and explains which path is
    // missing.
    if (QFileInfo::exists(path)) {
        m_browser->setSource(QUrl::fromLocalFile(path));
        m_loaded = true;
    } else {
        m_browser->setPlainText(QStringLiteral("找不到帮助文件：") + path);
    }
}

} // namespace kv
