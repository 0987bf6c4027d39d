#pragma once
// Progress of a long fill, reported to whatever the window shows it in. The engine itself shows nothing.
#include <functional>

class QProgressBar;

namespace kv {

struct ReportProgress
{
    std::function<void(int minimum, int maximum)> setRange;
    std::function<void(int value)> setValue;

    // Drives a progress bar and repaints it at once, so it moves while the fill runs in the click handler.
    // The bar may be destroyed meanwhile; it is then left alone.
    static ReportProgress of(QProgressBar *bar);

    void range(int minimum, int maximum) const
    {
        if (setRange)
            setRange(minimum, maximum);
    }
    void value(int v) const
    {
        if (setValue)
            setValue(v);
    }
};

} // namespace kv
