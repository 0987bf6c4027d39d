#pragma once

namespace kv {

// Loads Qt's own Simplified Chinese texts (file, print, colour dialogs, the overwrite prompt) when the system
// has them; true when they were installed.
bool InstallChineseTranslations();

} // namespace kv
