#pragma once
// The two looks of an entry field: editable on the window colour, read-only on the menu colour. Every entry window
// switches its fields through this one routine.
class QWidget;

namespace kv {

// A line or text edit becomes read-only, any other control disabled; the background follows the state.
void SetFieldEditable(QWidget *field, bool editable);

} // namespace kv
