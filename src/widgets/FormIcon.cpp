/*
 * Sets the window's icon from the first logo file found under the installation's pic folder,
 * trying .ico, then .png, then .svg; a null window is ignored.
 */
#include "widgets/FormIcon.h"

#include "core/Settings.h"

#include <QFileInfo>
#include <QIcon>
#include <QWidget>

namespace kv {

void SetFormIcon(QWidget *window)
{
    if (!window)
        return;
    for (const char *name : {"pic/Logo.ico", "pic/logo.png", "pic/logo.svg"}) {
        const QString path = HomePath(QString::fromLatin1(name));
        if (QFileInfo::exists(path)) {
            window->setWindowIcon(QIcon(path));
            return;
        }
    }
}

} // namespace kv
