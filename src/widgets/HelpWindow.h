#pragma once
// The in-program help viewer of the survey path: an HTML manual of the installation's help/ folder.
#include <QDialog>
#include <memory>

class QTextBrowser;

namespace kv {

namespace Ui {
class HelpWindow;
}

class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    // `manual`: the file name without extension under help/ ("清查用户手册").
    explicit HelpWindow(const QString &manual, QWidget *parent = nullptr);
    ~HelpWindow() override;
    bool isLoaded() const { return m_loaded; }
    QTextBrowser *browser() const;

private:
    std::unique_ptr<Ui::HelpWindow> m_ui;
    bool m_loaded = false;
};

} // namespace kv
