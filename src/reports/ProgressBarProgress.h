#pragma once
#include "reports/ReportProgress.h"

class QProgressBar;

namespace kv {

// Drives a progress bar and repaints it at once, so it moves while a fill runs in the click handler. The bar may
// be destroyed meanwhile; it is then left alone.
ReportProgress ProgressOfBar(QProgressBar *bar);

} // namespace kv
