#pragma once
// The in-program help viewer of the survey path: an HTML manual of the installation's help/ folder.
#include <QDialog>

class QTextBrowser;

namespace kv {

class SurveyHelpWindow : public QDialog
{
    Q_OBJECT
public:
    // `manual`: the file name without extension under help/ ("清查用户手册").
    explicit SurveyHelpWindow(const QString &manual, QWidget *parent = nullptr);
    bool isLoaded() const { return m_loaded; }
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
    bool m_loaded = false;
};

} // namespace kv
