#pragma once
// Registers the review windows under their window names, for the main window's commands.
namespace kv {
void RegisterReviewWindows();
}
