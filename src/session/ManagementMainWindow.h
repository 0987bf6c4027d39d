#pragma once
// MainForm: the hub of the project management path. Its menus and picture buttons come from the command table;
// each command opens its window by name (disabled while no such window is part of the program) or runs a short
// routine of its own.
#include <QHash>
#include <QMainWindow>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace kv {

namespace Ui {
class ManagementMainWindow;
}

class Assistant;
class PictureButton;
struct MainCommand;

class ManagementMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ManagementMainWindow(QWidget *parent = nullptr);
    ~ManagementMainWindow() override;

    // Runs the command of a menu entry (the same as choosing it).
    void runCommand(const QString &commandName);
    QString panelText(int panel) const;
    QAction *commandAction(const QString &commandName) const { return m_actions.value(commandName); }
    PictureButton *pictureButton(const QString &name) const { return m_buttons.value(name); }
    bool isUnlocked() const;
    Assistant *assistant() const { return m_assistant; }
    int tourStep() const { return m_tourStep; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    void buildPictureButtons();
    void applyVisibility();
    void fillStatusBar();
    void setControlVisible(const QString &name, bool visible);

    void openCommandWindow(const MainCommand &command);
    void runAction(const QString &commandName);
    void correctData();
    void deleteUnitData();
    void relogin();
    void openManual(const QString &manual);
    void afterYearChange();
    void unlock();

    // The assistant: shown at load when [agent] AgentEnable is "true", toggled by "显示帮助精灵".
    void setUpAssistant();
    bool showAssistant();
    void toggleAssistant();
    void tour();
    QPoint assistantHome() const;

    std::unique_ptr<Ui::ManagementMainWindow> m_ui;
    QHash<QString, QAction *> m_actions; // menu entries, separators and menus by name
    QHash<QString, QMenu *> m_menus;
    QHash<QString, PictureButton *> m_buttons;
    QList<QLabel *> m_panels;
    Assistant *m_assistant = nullptr;
    QTimer *m_assistantTimer = nullptr;
    bool m_touring = false;
    int m_tourStep = 0;
};

// Registers the windows of this library (login, password, years, about, survey links) under their names.
void RegisterManagementWindows();

} // namespace kv
