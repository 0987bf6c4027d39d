#pragma once
// Windows of the survey main window that live in other libraries (upload, collection) register a factory here
// under their window name; the main window opens whatever is registered.
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace kv {

using WindowFactory = std::function<QDialog *(QWidget *parent)>;

void RegisterWindow(const QString &windowName, WindowFactory factory);
bool HasRegisteredWindow(const QString &windowName);
// A new window (owned by the caller), or nullptr when nothing is registered under the name.
QDialog *CreateRegisteredWindow(const QString &windowName, QWidget *parent);

} // namespace kv
