#pragma once
// What every benchmark measures with: the wall time of a piece of work and the median of its rounds.
#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <functional>

namespace kv::bench {

// Milliseconds `run` takes.
inline double timed(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

// The median of the rounds' figures; 0 without any.
inline double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

} // namespace kv::bench
