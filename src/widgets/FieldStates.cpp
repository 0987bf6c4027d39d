#include "widgets/FieldStates.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kv {

void SetFieldEditable(QWidget *field, bool editable)
{
    if (!field)
        return;
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->setReadOnly(!editable);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        plain->setReadOnly(!editable);
    else if (auto *rich = qobject_cast<QTextEdit *>(field))
        rich->setReadOnly(!editable);
    else
        field->setEnabled(editable);
    // The system's window colour is the base of an editable field; menus are drawn on the window role.
    const QPalette system = QApplication::palette(field);
    QPalette palette = field->palette();
    const QColor background = system.color(editable ? QPalette::Base : QPalette::Window);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    field->setPalette(palette);
}

} // namespace kv
