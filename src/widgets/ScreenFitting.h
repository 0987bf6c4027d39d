#pragma once

namespace kv {

// Every top-level window, when it is shown, fits the available area of its screen: a window larger than the screen
// is made smaller (down to its minimum size), and a window outside the screen is moved onto it.
void InstallScreenFitting();

} // namespace kv
