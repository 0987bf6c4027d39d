#pragma once
// The interaction seam: every message box, question, file dialog and modal window of the program goes
// through one Interaction object. The program installs the Qt implementation; tests install
// ScriptedInteraction, which records every message and answers from queues.
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace kv {

enum class MessageKind
{
    Critical = 0,
    Information = 1,
    Warning = 2,
    Question = 3
};

struct RecordedMessage
{
    MessageKind kind;
    QString title;
    QString text;
};

class Interaction
{
public:
    virtual ~Interaction() = default;
    // An OK box with the kind's icon.
    virtual void message(MessageKind kind, const QString &title, const QString &text) = 0;
    // A Yes/No question with the question icon; true for Yes.
    virtual bool question(const QString &title, const QString &text) = 0;
    // File dialogs; an empty result means the user cancelled.
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QStringList openFileNames(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString existingDirectory(const QString &caption, const QString &dir) = 0;
    // A colour dialog; returns an RGB integer in the 0x00BBGGRR order of the settings, or -1 when cancelled.
    virtual int chooseColour(int initialBgr) = 0;
    // Shows a modal window (a QDialog passed as QObject so that the seam needs no widget code) and returns its
    // result code. The scripted implementation lets a test act on the window instead of blocking.
    virtual int execModal(QObject *dialog) = 0;

    static Interaction *instance();
    // Installs `interaction` (not owned); nullptr restores the silent default, which records to stderr only.
    static void install(Interaction *interaction);
};

// Test implementation: records messages; answers questions and dialogs from queues (defaults when empty:
// question → No, dialogs → cancelled, modal windows → a handler, or 0).
class ScriptedInteraction : public Interaction
{
public:
    QList<RecordedMessage> messages;
    QQueue<bool> answers;
    QStringList questionsAsked;
    QQueue<QString> fileNames;
    QQueue<QStringList> fileNameLists;
    QQueue<int> colours;
    std::function<int(QObject *)> modalHandler;

    void message(MessageKind kind, const QString &title, const QString &text) override;
    bool question(const QString &title, const QString &text) override;
    QString openFileName(const QString &, const QString &, const QString &) override;
    QStringList openFileNames(const QString &, const QString &, const QString &) override;
    QString saveFileName(const QString &, const QString &, const QString &) override;
    QString existingDirectory(const QString &, const QString &) override;
    int chooseColour(int initialBgr) override;
    int execModal(QObject *dialog) override;

    QStringList texts() const;
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    void clear();
};

// Installs a scripted interaction for the life of the object (tests).
class ScopedScriptedInteraction
{
public:
    ScopedScriptedInteraction() { Interaction::install(&scripted); }
    ~ScopedScriptedInteraction() { Interaction::install(nullptr); }
    ScriptedInteraction scripted;
    ScriptedInteraction *operator->() { return &scripted; }
};

// Kind 0: critical box titled "错误"; kind 1: information box titled "提示"; any other kind shows nothing.
void ShowMessage(const QString &text, int kind);
// Yes/No question with the question icon and the title "提示".
bool AskYesNo(const QString &text);

} // namespace kv
