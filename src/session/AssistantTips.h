#pragma once
// The assistant's tips in the entry windows. Each tip reads its [help] text of main.ini when it is given, and
// every tip is silent while no character is loaded.
#include <QString>

class QWidget;

namespace kv {

enum class TipTrigger
{
    Focus, // the field gets the focus
    Key    // a key that types something is pressed in the field
};

enum class TipPlace
{
    Stay,        // the character speaks where it stands
    BesideWindow // it first walks beside the field's window
};

// Speaks the [help] text of `helpKey` whenever `trigger` happens in `field`; the tip lives as long as the field.
void AddAssistantTip(QWidget *field, TipTrigger trigger, const QString &helpKey, TipPlace place);

// A failure the user should notice: the character looks sad, speaks the [help] text of `helpKey`, then thinks.
void ShowAssistantFailure(const QString &helpKey);

} // namespace kv
