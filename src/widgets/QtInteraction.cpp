/*
 * Implements the program's Interaction with Qt dialogs, each parented to the application's active
 * window so that it opens over the window in use. Message boxes get Chinese button captions
 * instead of standard buttons. File and folder choices pass straight to QFileDialog. Colours cross
 * the interface as integers with red in the low byte.
 */
#include "widgets/QtInteraction.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace kv {

namespace {
QWidget *activeWindow()
{
    return QApplication::activeWindow();
}
} // namespace

void QtInteraction::message(MessageKind kind, const QString &title, const QString &text)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == MessageKind::Critical)
        icon = QMessageBox::Critical;
    else if (kind == MessageKind::Warning)
        icon = QMessageBox::Warning;
    QMessageBox box(icon, title, text, QMessageBox::NoButton, activeWindow());
    // The single confirm button is also the default, so Enter closes the box.
    box.setDefaultButton(box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole));
    box.exec();
}

bool QtInteraction::question(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, activeWindow());
    QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    box.setDefaultButton(yes);
    // Escape counts as No, and any way of closing other than a click on Yes returns false.
    box.setEscapeButton(box.addButton(QStringLiteral("否"), QMessageBox::NoRole));
    box.exec();
    return box.clickedButton() == yes;
}

// Each file and folder dialog gives an empty string or list when cancelled.
QString QtInteraction::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(activeWindow(), caption, dir, filter);
}

QStringList QtInteraction::openFileNames(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileNames(activeWindow(), caption, dir, filter);
}

QString QtInteraction::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(activeWindow(), caption, dir, filter);
}

QString QtInteraction::existingDirectory(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(activeWindow(), caption, dir);
}

int QtInteraction::chooseColour(int initialBgr)
{
    // Red sits in bits 0–7, green in 8–15 and blue in 16–23, so 0x0000FF is pure red. A cancelled
    // dialog gives -1, which no colour value can equal.
    const QColor initial(initialBgr & 0xff, (initialBgr >> 8) & 0xff, (initialBgr >> 16) & 0xff);
    const QColor c = QColorDialog::getColor(initial, activeWindow(), QStringLiteral("选择颜色"));
    if (!c.isValid())
        return -1;
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

int QtInteraction::execModal(QObject *dialog)
{
    auto *d = qobject_cast<QDialog *>(dialog);
    // Anything that is not a QDialog, null included, is not shown and gives 0.
    return d ? d->exec() : 0;
}

} // namespace kv
