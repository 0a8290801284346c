// Threads that share out the parts of one job: the calling thread takes parts too and returns
// when all are done; the threads wait between jobs.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Keeps a pool of threads that sleep on m_wake until a new round is announced. Run stores the job
// under the mutex, raises m_round and wakes them; then the caller and the pool threads draw part
// numbers from the shared m_next until they run out. The last pool thread to finish signals
// m_done, which lets Run return. Two rounds must not overlap, since the job, its count and the
// counters are single shared fields.
class Workers
{
public:
    Workers()
    {
        // hardware_concurrency may return 0 when the number is not known. The caller counts as one
        // thread, so 8 cores give 7 pool threads.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned extra = std::min(cores, 32u) - 1;
        for (unsigned i = 0; i < extra; ++i) m_threads.emplace_back([this] { Loop(); });
    }
    ~Workers()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // The threads, the caller's included.
    int Count() const { return static_cast<int>(m_threads.size()) + 1; }

    // Runs job(0) ... job(count - 1), each once, spread over the threads.
    void Run(int count, const std::function<void(int)>& job)
    {
        if (count <= 0)
            return;
        if (count == 1 || m_threads.empty()) {
            for (int i = 0; i < count; ++i) job(i);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = &job;
            m_count = count;
            m_next = 0;
            m_running = static_cast<int>(m_threads.size());
            ++m_round;
        }
        m_wake.notify_all();
        Take();
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits even for threads that got no part: they still read m_job and m_count, which the
        // next round overwrites.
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
                // Comparing round numbers lets a thread that was not yet waiting at notify_all
                // still join the round.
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
        // The atomic increment hands out each index once; each thread stops at its first number
        // past the end.
        for (int i = m_next++; i < m_count; i = m_next++) (*m_job)(i);
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(int)>* m_job = nullptr;
    int m_count = 0;
    std::atomic<int> m_next{0};
    int m_running = 0;
    unsigned m_round = 0;
    bool m_stop = false;
};
