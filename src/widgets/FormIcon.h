#pragma once
#include <QString>

class QWidget;

namespace kv {

// Loads pic/Logo.ico (or pic/logo.png, pic/logo.svg) as the window icon when it exists; otherwise leaves the icon.
void SetFormIcon(QWidget *window);

} // namespace kv
