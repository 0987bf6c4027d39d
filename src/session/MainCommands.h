#pragma once
// The management main window's commands as data: its menus and picture buttons, what each opens, and which
// entries each kind of login sees.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

enum class LoginRole
{
    ReviewingUser, // experts and the administrator
    CentralOffice,
    ProvinceOffice, // summarising office at province level, or a separately planned city
    CityOffice,     // summarising office below province level
    FillingUnit
};

struct LoginFacts
{
    qint16 loginKind = 0;
    QString unitCode;
    QString divisionCode;
    qint16 planCategory = 0;
    int currentYear = 0;
};

LoginFacts CurrentLoginFacts();
LoginRole ClassifyLogin(const LoginFacts &facts);
// A summarising office whose division's characters 3–4 are not "00" and that is not separately planned.
bool IsCityLevelOffice(const LoginFacts &facts);

enum class CommandKind
{
    Menu,      // a top-level menu
    Separator, // a line inside a menu
    Window,    // opens a window by its name
    Action     // runs a routine of the main window
};

struct MainCommand
{
    QString name;    // objectName of the menu entry (mnu…)
    QString caption; // menu text
    CommandKind kind = CommandKind::Action;
    QString menu;              // the top-level menu it belongs to
    QString button;            // picture button that runs the same command, if any
    QString window;            // the window it opens (CommandKind::Window)
    QString title;             // passed to setTitleCaption before the window is shown
    QString templateName;      // passed to setTitleCllName
    bool loadingText = false;  // shows TXTSPLASH while the window loads
    bool needsReasons = false; // the entry guard: the year's application reasons come first
};

// Menus and entries in menu order.
const QList<MainCommand> &MainCommands();
const MainCommand *FindMainCommand(const QString &name);
// Every picture button: imaDWXX … and imaButton_0 … imaButton_7.
QStringList PictureButtonNames();

// Which menus, entries, separators and picture buttons are visible for a login; controls not named keep their
// default (visible).
QHash<QString, bool> ControlVisibility(const LoginFacts &facts);
// The entry "重复项目统计" follows the current year (also after a year change).
bool RepeatedProjectsVisible(const LoginFacts &facts);

} // namespace kv
