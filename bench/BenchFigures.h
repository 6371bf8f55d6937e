#pragma once
// What the benchmarks measure with: a monotonic clock in nanoseconds (the same
// one the player writes into its state file) and the median of the rounds.
#include <QtGlobal>

#include <algorithm>
#include <ctime>
#include <vector>

namespace ff::bench {

inline qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace ff::bench
