#pragma once
// The shared page settings of all report windows (main.ini, section prnInfo) and the shared output routine
// that previews or prints a sheet with them.
#include "component/PrintSetup.h"

#include <QString>

namespace kv {

class SheetView;

// Output modes of Output().
enum OutputMode
{
    OutputPreview = 0,
    OutputPrint = 1
};

// Paper name of the settings file for a paper code ("A3" … "B5"), or "自定义尺寸" for any other code.
QString PaperName(int paperCode);
// Paper code for a paper name; A4 for an unknown or missing name. "自定义尺寸" gives PrintSetup::PaperCustom.
int PaperCodeFromName(const QString &name);
// A stored margin (millimetres, decimal text) as tenths of a millimetre: the nearest whole millimetre, halves to
// the even one, times 10. Text that is not a number gives 0.
int MarginFromText(const QString &text);

// Reads prnInfo and sets the page settings.
void ApplySettings(PrintSetup &setup);
void ApplySettings(SheetView &cell);
// Writes the page settings to prnInfo; false when main.ini could not be written.
bool SaveSettings(const PrintSetup &setup);
bool SaveSettings(SheetView &cell);
// The settings button of the batch printing window: apply the stored settings, let the user change them in the
// page-setup dialog and store what was chosen. False when the dialog was cancelled (nothing is stored then).
bool ChangeSettings(SheetView &cell);
// Previews (mode 0) or prints without a printer dialog (mode 1) one sheet after applying the stored settings;
// the orientation flag (0 portrait, 1 landscape) replaces the stored orientation. Other modes only apply the
// settings. Returns what the component reports (false when printing failed).
bool Output(SheetView &cell, int orientationFlag, int mode, int sheet);

} // namespace kv
