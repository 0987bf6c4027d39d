#pragma once
// Progress of a long fill, reported to whatever the window shows it in. The engine itself shows nothing.
#include <functional>

namespace kv {

struct ReportProgress
{
    std::function<void(int minimum, int maximum)> setRange;
    std::function<void(int value)> setValue;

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
