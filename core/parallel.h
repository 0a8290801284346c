// Sharing one job's parts out over the processor cores: the calling thread takes parts too and
// returns when all are done. For jobs of tens of milliseconds; a small job runs on the caller.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace parallel {

// The cores this process may run on: those of its affinity (taskset, a container's share), not
// all the machine has.
inline long Cores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// The threads a job of the given size is worth: one for every minimum items, at most one per core.
inline int Threads(long items, long minimum)
{
    static const long cores = Cores();
    return static_cast<int>(std::max(1L, std::min(cores, items / std::max(1L, minimum))));
}

// Runs part(begin, end) over [0, count) in pieces of grain items, on up to Threads(count, minimum)
// threads. The pieces run in no particular order.
inline void For(long count, long grain, long minimum, const std::function<void(long, long)>& part)
{
    if (count <= 0)
        return;
    grain = std::max(1L, grain);
    const int threads = std::min<long>(Threads(count, minimum), (count + grain - 1) / grain);
    std::atomic<long> next(0);
    const auto take = [&] {
        for (;;) {
            const long begin = next.fetch_add(grain);
            if (begin >= count)
                return;
            part(begin, std::min(count, begin + grain));
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(std::max(0, threads - 1));
    for (int t = 1; t < threads; ++t) workers.emplace_back(take);
    take();
    for (std::thread& worker : workers) worker.join();
}

} // namespace parallel
