/*
 * Declares the Interaction implementation that answers the program's messages, questions, file and
 * folder choices, colour choice and modal dialogs with real Qt dialogs.
 */
#pragma once
// The program's interaction: real message boxes and dialogs.
#include "core/Interaction.h"

namespace kv {

class QtInteraction : public Interaction
{
public:
    void message(MessageKind kind, const QString &title, const QString &text) override;
    bool question(const QString &title, const QString &text) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QStringList openFileNames(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;
    // Colours travel as integers with red in the low byte; -1 means the choice was cancelled.
    int chooseColour(int initialBgr) override;
    int execModal(QObject *dialog) override;
};

} // namespace kv
