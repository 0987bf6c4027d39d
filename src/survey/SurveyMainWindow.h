#pragma once
// frm_Tamsel主窗体: the survey path's main window with its menus, picture buttons, background and status bar.
#include <QList>
#include <QMainWindow>
#include <memory>

class QLabel;

namespace kv {

class AboutWindow;

class PictureButton;

namespace Ui {
class SurveyMainWindow;
}

class SurveyMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit SurveyMainWindow(QWidget *parent = nullptr);
    ~SurveyMainWindow() override;

    // Status bar panels 1..6 (panel 2 the unit, 4 the kind of login, 6 the version).
    QString panelText(int panel) const;

    // Commands (menu entries and picture buttons).
    void relogin();                             // mnuCXDL
    void openEntry();                           // mnuDATB, imaXMTB
    void openStatistics();                      // mnuTJB, imaSLTJB
    void openUpload();                          // mnuSB, imaSJSB
    void openCollection();                      // mnuSJ, imaSJSJ
    QWidget *openManual(const QString &manual); // mnuYHSC, mnuXGBM (non-modal help window)
    void openAbout();                           // mnuGY

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectCommands();
    void fillStatusBar();
    void openRegistered(const QString &windowName);

    std::unique_ptr<Ui::SurveyMainWindow> m_ui;
    QList<PictureButton *> m_buttons;
    QList<QLabel *> m_panels;
};

// frmGYQC, the survey path's about box.
AboutWindow *NewSurveyAboutWindow(QWidget *parent = nullptr);

} // namespace kv
