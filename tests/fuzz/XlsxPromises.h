// What both .xlsx targets promise about one file.
#pragma once

#include "FuzzTarget.h"

// The file is refused in both number modes with a reason, or loaded in both with the same cells (texts
// differing only where a stored number is shown through its format); a loaded file that the importer takes
// as .xlsx, exported again and re-imported, gives the same texts.
FuzzOutcome CheckXlsx(const QByteArray &file);
