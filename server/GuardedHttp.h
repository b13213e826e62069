#pragma once

#include "server/ServiceMethods.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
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
    static constexpr size_t kMaxBodyBytes = 1 << 20;

    GuardedServer();

private:
    bool process_and_close_socket(socket_t sock) override;
};

// Starts a worker whenever every worker is busy, up to a bound; idle workers wait for the next
// connection. So a few slow clients never keep an ordinary request waiting.
class GrowingPool : public httplib::TaskQueue
{
public:
    explicit GrowingPool(size_t maxWorkers);
    ~GrowingPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

private:
    void work();

    const size_t m_maxWorkers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_workers;
    size_t m_idle = 0;
    bool m_stopping = false;
};

} // namespace corvanta::server
