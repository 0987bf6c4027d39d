/*
 * Holds the process-wide current Interaction and implements the scripted test double plus the
 * ShowMessage and AskYesNo shortcuts. The default is a silent implementation that logs each
 * message and question as a Qt warning and cancels the dialogs. Every caller goes through
 * instance(), so installing another implementation redirects the whole program at once.
 */
#include "core/Interaction.h"

#include <QDebug>

namespace kv {

namespace {

class SilentInteraction : public Interaction
{
public:
    void message(MessageKind, const QString &title, const QString &text) override
    {
        qWarning().noquote() << title << text;
    }
    bool question(const QString &title, const QString &text) override
    {
        qWarning().noquote() << title << text << "(answered No)";
        // Silent mode answers No, so a question never leads to the confirmed action.
        return false;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFileNames(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &, const QString &) override { return {}; }
    int chooseColour(int) override { return -1; }
    int execModal(QObject *) override { return 0; }
};

SilentInteraction g_silent;
// Starts on the silent object, and install(nullptr) returns to it, so instance() never gives
// nullptr.
Interaction *g_current = &g_silent;

} // namespace

Interaction *Interaction::instance()
{
    return g_current;
}

void Interaction::install(Interaction *interaction)
{
    g_current = interaction ? interaction : &g_silent;
}

void ScriptedInteraction::message(MessageKind kind, const QString &title, const QString &text)
{
    messages.append({kind, title, text});
}

bool ScriptedInteraction::question(const QString &title, const QString &text)
{
    // A question is recorded twice: as a Question message, and by its text alone in
    // questionsAsked.
    messages.append({MessageKind::Question, title, text});
    questionsAsked.append(text);
    // An exhausted queue answers No.
    return answers.isEmpty() ? false : answers.dequeue();
}

QString ScriptedInteraction::openFileName(const QString &, const QString &, const QString &)
{
    // openFileName, saveFileName and existingDirectory all take from the single fileNames queue. A
    // test must therefore queue their answers in the order the code asks.
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QStringList ScriptedInteraction::openFileNames(const QString &, const QString &, const QString &)
{
    return fileNameLists.isEmpty() ? QStringList() : fileNameLists.dequeue();
}

QString ScriptedInteraction::saveFileName(const QString &, const QString &, const QString &)
{
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedInteraction::existingDirectory(const QString &, const QString &)
{
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

int ScriptedInteraction::chooseColour(int)
{
    return colours.isEmpty() ? -1 : colours.dequeue();
}

int ScriptedInteraction::execModal(QObject *dialog)
{
    // Without a handler the window is never shown and 0 is returned.
    return modalHandler ? modalHandler(dialog) : 0;
}

QStringList ScriptedInteraction::texts() const
{
    QStringList out;
    for (const auto &m : messages)
        out << m.text;
    return out;
}

void ScriptedInteraction::clear()
{
    // Only the records are cleared; queued answers and the modal handler stay.
    messages.clear();
    questionsAsked.clear();
}

void ShowMessage(const QString &text, int kind)
{
    if (kind == 0)
        Interaction::instance()->message(MessageKind::Critical, QStringLiteral("错误"), text);
    else if (kind == 1)
        Interaction::instance()->message(MessageKind::Information, QStringLiteral("提示"), text);
}

bool AskYesNo(const QString &text)
{
    return Interaction::instance()->question(QStringLiteral("提示"), text);
}

} // namespace kv
