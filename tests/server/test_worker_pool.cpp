// The service's worker pool: it grows only for a connection that no worker can take, and never
// past its bound.

#include "server/GuardedHttp.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace corvanta::server::test {
namespace {

// Counts finished jobs and holds blocked ones until opened.
struct Jobs
{
    std::mutex mutex;
    std::condition_variable changed;
    int finished = 0;
    int running = 0;
    bool open = false;

    void waitFor(int count)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finished >= count; });
    }
    void waitRunning(int count)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return running >= count; });
    }
};

TEST(WorkerPool, OneConnectionAfterAnotherKeepsOneWorker)
{
    GrowingPool pool(16, 1);
    Jobs jobs;
    int enqueued = 0;
    const int count = 50;
    for (int i = 1; i <= count; ++i) {
        pool.enqueue([&jobs, &enqueued, i, count] {
            // As a connection does once its answer is out: the client connects again at once,
            // while this worker is still closing the connection.
            GrowingPool::releaseCurrentWorker();
            std::unique_lock lock(jobs.mutex);
            ++jobs.finished;
            jobs.changed.notify_all();
            jobs.changed.wait(lock, [&] { return enqueued > i || i == count; });
        });
        {
            std::lock_guard lock(jobs.mutex);
            enqueued = i;
            jobs.changed.notify_all();
        }
        jobs.waitFor(i);
    }
    EXPECT_EQ(pool.workerCount(), 1u);
    pool.shutdown();
}

TEST(WorkerPool, BusyWorkersMakeItGrowUpToItsBound)
{
    GrowingPool pool(4, 1);
    Jobs jobs;
    const auto blocked = [&jobs] {
        std::unique_lock lock(jobs.mutex);
        ++jobs.running;
        jobs.changed.notify_all();
        jobs.changed.wait(lock, [&] { return jobs.open; });
        ++jobs.finished;
        jobs.changed.notify_all();
    };
    for (int i = 0; i < 3; ++i)
        pool.enqueue(blocked);
    jobs.waitRunning(3);
    EXPECT_EQ(pool.workerCount(), 3u);
    for (int i = 0; i < 3; ++i)
        pool.enqueue(blocked);
    jobs.waitRunning(4);
    EXPECT_EQ(pool.workerCount(), 4u);
    {
        std::lock_guard lock(jobs.mutex);
        jobs.open = true;
        jobs.changed.notify_all();
    }
    jobs.waitFor(6);
    EXPECT_EQ(pool.workerCount(), 4u);
    pool.shutdown();
}

} // namespace
} // namespace corvanta::server::test
