/*
 * Keeps a registry from window names to factories in a function-local static hash, which is built
 * on first use, so registration works from any initialiser. A second registration under the same
 * name replaces the first, and an unknown name creates nullptr.
 */
#include "survey/SurveyWindows.h"

#include <QHash>

namespace kv {

namespace {
QHash<QString, SurveyWindowFactory> &factories()
{
    static QHash<QString, SurveyWindowFactory> map;
    return map;
}
} // namespace

void RegisterSurveyWindow(const QString &windowName, SurveyWindowFactory factory)
{
    factories().insert(windowName, std::move(factory));
}

bool HasSurveyWindow(const QString &windowName)
{
    return factories().contains(windowName);
}

QDialog *CreateSurveyWindow(const QString &windowName, QWidget *parent)
{
    const auto it = factories().constFind(windowName);
    return it == factories().constEnd() ? nullptr : (*it)(parent);
}

} // namespace kv
