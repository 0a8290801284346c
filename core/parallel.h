// The program's one facility for parallel work, sized from the cores this process may use
// (Cores: its CPU affinity, as taskset or a container sets it), never from all the machine has.
//   For   shares one job's parts out over the cores: the calling thread takes parts too and
//         returns when all are done. For jobs of tens of milliseconds; a small job runs on the
//         caller.
//   Pool  keeps its threads between jobs, for many short jobs in a row (the canvas's paint).
//   Team  starts the threads of both, and of any other place that needs its own.
//
// Every worker thread of the program is started through a Team: when the system refuses a thread
// (no memory left for its stack, the process's limit of threads reached), std::thread throws, and
// a thread object destroyed while it still runs ends the program. A Team stops launching there,
// joins what it started, and the job goes on with fewer threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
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
    template <typename Work> bool Launch(Work&& work)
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
    template <typename Work> int Launch(int count, const Work& work)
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
// all the machine has. Read at every call (one system call), so that an affinity changed while
// the program runs (taskset -p) sizes the next job.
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
    const long cores = Cores();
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

// Threads that share out the parts of one job after another: the calling thread takes parts too
// and returns when all are done; the threads wait between jobs. Fewer threads than asked for
// when the system refuses some: every part is still done, the caller's share being larger.
class Pool
{
public:
    // threads, the caller's included: the cores this process may use, or fewer.
    explicit Pool(long threads = Cores())
    {
        m_team.Launch(static_cast<int>(std::max(1L, std::min(threads, Cores())) - 1), [this] { Loop(); });
    }
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_team.Join();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // The threads, the caller's included.
    int Count() const { return m_team.Size() + 1; }

    // Runs job(0) ... job(count - 1), each once, spread over the threads.
    void Run(int count, const std::function<void(int)>& job)
    {
        if (count <= 0)
            return;
        if (count == 1 || m_team.Size() == 0) {
            for (int i = 0; i < count; ++i) job(i);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = &job;
            m_count = count;
            m_next = 0;
            m_running = m_team.Size();
            ++m_round;
        }
        m_wake.notify_all();
        Take();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_running == 0; });
        m_job = nullptr;
    }

private:
    void Loop()
    {
        unsigned seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_round != seen; });
                if (m_stop)
                    return;
                seen = m_round;
            }
            Take();
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_running == 0)
                m_done.notify_one();
        }
    }
    void Take()
    {
        for (int i = m_next++; i < m_count; i = m_next++) (*m_job)(i);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(int)>* m_job = nullptr;
    int m_count = 0;
    std::atomic<int> m_next{0};
    int m_running = 0;
    unsigned m_round = 0;
    bool m_stop = false;
    // Last, so that its threads are joined before the members they use go.
    Team m_team;
};

} // namespace parallel
