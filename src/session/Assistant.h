#pragma once
// The assistant character of the management main window: a small figure with a speech balloon that greets the
// user, points at the picture buttons and reacts to what the entry windows report. Every operation is optional:
// without a loaded character nothing happens and nothing is reported.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QWidget;

namespace kv {

class AssistantCharacter;

class Assistant : public QObject
{
    Q_OBJECT
public:
    explicit Assistant(QWidget *host); // host: the main window (owner of the character widget)
    ~Assistant() override;
    bool load(const QString &characterFile); // full path; false (and silent) when missing/unreadable
    bool isLoaded() const;
    void showAt(const QPoint &globalPos); // show at the point, play "wave", speak [agent] AgentWelcome
    // Runs one action of the character ("speak", "moveex", "wave", ...; trimmed, any case); others do nothing.
    void action(const QString &action, const QString &text = QString(), const QPoint &globalPos = QPoint());
    void unload();                    // same as the "end" action
    QWidget *characterWidget() const; // nullptr when not loaded
    QString currentPose() const;      // the gesture last played ("wave", "GestureRight", ...)
    QString balloonText() const;      // the text the balloon shows now ("" when hidden)

signals:
    void doubleClicked();
    void rightClicked(const QPoint &globalPos);
    // Every action given to a loaded character, by its trimmed lower-case name, before it runs.
    void acted(const QString &action);

private:
    void show();
    void preview(const QString &text, const QPoint &globalPos);

    QPointer<QWidget> m_host;
    QPointer<AssistantCharacter> m_character;
};

// Entry windows call this with the texts of their [help] keys; nothing happens without a loaded character.
// The main window registers its assistant here (nullptr when it unloads it).
void SetActiveAssistant(Assistant *assistant);
void AssistantAction(const QString &action, const QString &text = QString(), const QPoint &globalPos = QPoint());
// Reads a [help] key of main.ini; a missing key reads as "" (silence).
QString HelpText(const QString &key);

} // namespace kv
