// Threads that share out the parts of one job: the calling thread takes parts too and returns
// when all are done; the threads wait between jobs. Fewer threads than cores when the system
// refuses some: every part is still done, the caller's share being larger.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/parallel.h"

class Workers
{
public:
    Workers()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned extra = std::min(cores, 32u) - 1;
        m_team.Launch(static_cast<int>(extra), [this] { Loop(); });
    }
    ~Workers()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_team.Join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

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
    parallel::Team m_team;
};
