// Sharing one job's parts out over the processor cores: the calling thread takes parts too and
// returns when all are done. For jobs of tens of milliseconds; a small job runs on the caller.
//
// Every worker thread of the program is started through a Team: when the system refuses a thread
// (no memory left for its stack, the process's limit of threads reached), std::thread throws, and
// a thread object destroyed while it still runs ends the program. A Team stops launching there,
// joins what it started, and the job goes on with fewer threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace parallel {

// For tests: the launches still allowed before every further one fails as a refused thread does;
// negative (the default) for no such failure. Counts every Team's launches in the process.
inline std::atomic<long> g_launchesAllowed{-1};

// The threads started for one job. They are joined by Join or when the team goes, so that no
// thread object is ever destroyed while its thread runs.
class Team
{
public:
    Team() = default;
    ~Team() { Join(); }
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // Starts a thread running work(). False when the system refused the thread: work has not run
    // and will not, and the caller does its part some other way.
    template <typename Work>
    bool Launch(Work&& work)
    {
        try {
            if (g_launchesAllowed.load() >= 0 && g_launchesAllowed.fetch_sub(1) <= 0)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            m_threads.emplace_back(std::forward<Work>(work));
            return true;
        } catch (const std::system_error&) {
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // Launches up to count threads, each running work(), and stops at the first refused; returns
    // how many run.
    template <typename Work>
    int Launch(int count, const Work& work)
    {
        int started = 0;
        try {
            m_threads.reserve(m_threads.size() + static_cast<size_t>(std::max(0, count)));
        } catch (const std::bad_alloc&) {
            // Each launch grows the list itself, and stops at the first that finds no memory.
        }
        while (started < count && Launch(work)) ++started;
        return started;
    }
    // Waits for every thread started.
    void Join()
    {
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
        m_threads.clear();
    }
    int Size() const { return static_cast<int>(m_threads.size()); }

private:
    std::vector<std::thread> m_threads;
};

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
// threads. The pieces run in no particular order; the caller takes them too, so that all are done
// however few threads the system gives.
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
    Team team;
    team.Launch(threads - 1, take);
    take();
    team.Join();
}

} // namespace parallel
