/*
 * Adapts a QProgressBar to ReportProgress. The bar is held through a QPointer, so callbacks that
 * run after the bar is destroyed do nothing.
 */
#include "reports/ProgressBarProgress.h"

#include <QPointer>
#include <QProgressBar>

namespace kv {

ReportProgress ProgressOfBar(QProgressBar *bar)
{
    // A null bar yields a default-constructed ReportProgress.
    if (!bar)
        return {};
    QPointer<QProgressBar> guarded(bar);
    ReportProgress progress;
    progress.setRange = [guarded](int minimum, int maximum) {
        if (guarded)
            guarded->setRange(minimum, maximum);
    };
    progress.setValue = [guarded](int v) {
        if (!guarded)
            return;
        guarded->setValue(v);
        if (guarded->isVisible())
            guarded->repaint();
    };
    return progress;
}

} // namespace kv
