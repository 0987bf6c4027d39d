#pragma once
// frm_Tamsel主窗体: the survey path's main window with its menus, picture buttons, background and status bar.
#include <QList>
#include <QMainWindow>

class QLabel;
class QMenu;

namespace kv {

class PictureButton;

class SurveyMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit SurveyMainWindow(QWidget *parent = nullptr);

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
    void buildMenus();
    void buildPictureButtons();
    void buildStatusBar();
    void openRegistered(const QString &windowName);

    QLabel *m_background;
    QList<PictureButton *> m_buttons;
    QList<QLabel *> m_panels;
};

} // namespace kv
