#pragma once

#include "server/ServiceMethods.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

// What keeps the local service answering when its clients misbehave: a deadline for reading
// each request, a pool that grows a worker for every connection it serves at once (up to a
// bound), a body-size limit checked before a body is read, and range requests reduced to the
// satisfiable, merged ranges of a file.
namespace corvanta::server {

// application/x-www-form-urlencoded body -> fields; a repeated name keeps its first value.
Fields parseForm(std::string_view body);
std::string percentDecode(std::string_view text);

// The ranges of a Range header (as parsed, -1 for an open end) against a file of `size`
// bytes: absolute [first, last] ranges, sorted, overlapping and adjacent ones merged.
// Nothing when none is satisfiable or when more than kMaxRanges remain.
inline constexpr size_t kMaxRanges = 16;
std::optional<httplib::Ranges> satisfiableRanges(const httplib::Ranges &ranges, size_t size);

// Serves each connection once, on a worker of its own, and ends reading a request once the
// read deadline has passed since the connection was accepted, however slowly the client
// trickles its bytes.
class GuardedServer : public httplib::Server
{
public:
    static constexpr std::chrono::milliseconds kReadDeadline {5000};
    static constexpr size_t kMaxWorkers = 256;
    // Answers that are sent slowly on purpose (throttled downloads) hold a worker each for as
    // long as they last; no more than this many run at once, so the other workers stay free for
    // ordinary requests. More are answered 503 with a Retry-After.
    static constexpr size_t kMaxSlowAnswers = kMaxWorkers / 4;
    static constexpr size_t kMaxBodyBytes = 1 << 20;

    GuardedServer();

    // Stops listening and ends every open connection at once: a request still being read (an
    // idle client, a slow sender) ends there instead of at its read deadline, and so does an
    // answer still being written. Connections accepted before are closed unread.
    void stopServing();

private:
    bool process_and_close_socket(socket_t sock) override;

    std::mutex m_connectionsMutex;
    std::set<socket_t> m_connections; // open, being served; closed only after leaving the set
    bool m_stopping = false;
};

// Starts a worker only when every worker is busy with a connection, up to a bound; a worker
// that has finished one waits for the next. So a few slow clients never keep an ordinary request
// waiting, and under an even load the pool stays at the number of connections served at once.
// A few workers are started with the pool, so that the first connections of a burst do not wait
// for threads to be made.
class GrowingPool : public httplib::TaskQueue
{
public:
    explicit GrowingPool(size_t maxWorkers, size_t initialWorkers = 8);
    ~GrowingPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

    size_t workerCount();
    // Called by a job on a worker of a pool when what is left of it can no longer make anyone
    // wait (a connection about to be closed): the worker counts as free from then on, so the
    // client's next connection does not start a worker of its own.
    static void releaseCurrentWorker();

private:
    void work();
    void startWorker(); // with m_mutex held

    const size_t m_maxWorkers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_workers;
    size_t m_busy = 0; // workers that have taken a job and not finished it
    bool m_stopping = false;
};

} // namespace corvanta::server
