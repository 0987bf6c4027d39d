/*
 * Keeps a process-wide map from window names to factories. Registering a name again replaces its
 * factory, and creating calls the stored factory with the parent or returns nullptr for an unknown
 * name.
 */
#include "widgets/WindowRegistry.h"

#include <QHash>

namespace kv {

namespace {
QHash<QString, WindowFactory> &factories()
{
    static QHash<QString, WindowFactory> map;
    return map;
}
} // namespace

void RegisterWindow(const QString &windowName, WindowFactory factory)
{
    factories().insert(windowName, std::move(factory));
}

bool HasRegisteredWindow(const QString &windowName)
{
    return factories().contains(windowName);
}

QDialog *CreateRegisteredWindow(const QString &windowName, QWidget *parent)
{
    const auto it = factories().constFind(windowName);
    return it == factories().constEnd() ? nullptr : (*it)(parent);
}

} // namespace kv
