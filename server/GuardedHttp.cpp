#include "server/GuardedHttp.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvanta::server {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

using Clock = std::chrono::steady_clock;

// A connection's socket: reads end at the deadline, writes wait at most the write timeout.
class DeadlineStream : public httplib::Stream
{
public:
    DeadlineStream(socket_t sock, Clock::time_point deadline)
        : m_sock(sock)
        , m_deadline(deadline)
    {}

    bool is_readable() const override
    {
        if (m_offset < m_filled)
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        return left > 0 && wait(POLLIN, int(std::min<long long>(left, 60000)));
    }

    bool is_writable() const override { return wait(POLLOUT, kWriteTimeoutMs); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_offset == m_filled) {
            if (!is_readable())
                return -1;
            const ssize_t n = ::recv(m_sock, m_buffer, sizeof m_buffer, 0);
            if (n <= 0)
                return n;
            m_offset = 0;
            m_filled = size_t(n);
        }
        const size_t n = std::min(size, m_filled - m_offset);
        std::copy_n(m_buffer + m_offset, n, ptr);
        m_offset += n;
        return ssize_t(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        return ::send(m_sock, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    static constexpr int kWriteTimeoutMs = 5000;

    bool wait(short events, int timeoutMs) const
    {
        pollfd entry {m_sock, events, 0};
        int ready;
        do
            ready = ::poll(&entry, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        return ready > 0 && (entry.revents & (events | POLLHUP | POLLERR));
    }

    void address(int (*get)(int, sockaddr *, socklen_t *), std::string &ip, int &port) const
    {
        sockaddr_storage storage {};
        socklen_t length = sizeof storage;
        ip.clear();
        port = 0;
        if (get(m_sock, reinterpret_cast<sockaddr *>(&storage), &length) != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (storage.ss_family == AF_INET) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(&storage);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (storage.ss_family == AF_INET6) {
            const auto *in = reinterpret_cast<const sockaddr_in6 *>(&storage);
            ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            port = ntohs(in->sin6_port);
        }
        ip = text;
    }

    socket_t m_sock;
    Clock::time_point m_deadline;
    char m_buffer[4096];
    size_t m_offset = 0;
    size_t m_filled = 0;
};

} // namespace

std::string percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

Fields parseForm(std::string_view body)
{
    Fields fields;
    while (!body.empty()) {
        const size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty())
            continue;
        const size_t eq = pair.find('=');
        const std::string name = percentDecode(pair.substr(0, eq));
        const std::string value = eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1));
        fields.emplace(name, value);
    }
    return fields;
}

std::optional<httplib::Ranges> satisfiableRanges(const httplib::Ranges &ranges, size_t size)
{
    httplib::Ranges absolute;
    for (const auto &[first, last] : ranges) {
        if (size == 0)
            break;
        ssize_t from = first;
        ssize_t to = last;
        if (from < 0 && to < 0)
            continue;
        if (from < 0) { // the last `to` bytes
            from = ssize_t(size) - std::min<ssize_t>(to, ssize_t(size));
            to = ssize_t(size) - 1;
            if (last == 0)
                continue;
        } else if (to < 0 || to >= ssize_t(size)) {
            to = ssize_t(size) - 1;
        }
        if (from >= ssize_t(size) || from > to)
            continue;
        absolute.emplace_back(from, to);
    }
    if (absolute.empty())
        return std::nullopt;
    std::sort(absolute.begin(), absolute.end());
    httplib::Ranges merged {absolute.front()};
    for (size_t i = 1; i < absolute.size(); ++i) {
        auto &back = merged.back();
        if (absolute[i].first <= back.second + 1)
            back.second = std::max(back.second, absolute[i].second);
        else
            merged.push_back(absolute[i]);
    }
    if (merged.size() > kMaxRanges)
        return std::nullopt;
    return merged;
}

GuardedServer::GuardedServer()
{
    new_task_queue = [] { return new GrowingPool(kMaxWorkers); };
    set_payload_max_length(kMaxBodyBytes); // bodies without a length stop there
    // A declared length above the limit is refused before a byte of the body is read.
    set_pre_routing_handler([](const httplib::Request &request, httplib::Response &response) {
        const std::string length = request.get_header_value("Content-Length");
        if (!length.empty()) {
            char *end = nullptr;
            errno = 0;
            const unsigned long long value = std::strtoull(length.c_str(), &end, 10);
            if (errno == ERANGE || value > kMaxBodyBytes) {
                response.status = 413;
                response.set_header("Connection", "close");
                return Server::HandlerResponse::Handled;
            }
        }
        return Server::HandlerResponse::Unhandled;
    });
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    bool ok = false;
    bool serve;
    {
        std::lock_guard lock(m_connectionsMutex);
        serve = !m_stopping && m_connections.insert(sock).second;
    }
    if (serve) {
        DeadlineStream stream(sock, Clock::now() + kReadDeadline);
        bool closed = false;
        ok = process_request(stream, true, closed, nullptr);
        // The answer is out; the peer's next connection may take this worker.
        GrowingPool::releaseCurrentWorker();
        // Out of the set before the descriptor is closed, so that stopServing() never shuts down
        // a number that has been handed to another socket meanwhile.
        std::lock_guard lock(m_connectionsMutex);
        m_connections.erase(sock);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

void GuardedServer::stopServing()
{
    {
        std::lock_guard lock(m_connectionsMutex);
        m_stopping = true;
        // Wakes the worker's poll(): reads end with nothing, writes fail.
        for (const socket_t sock : m_connections)
            ::shutdown(sock, SHUT_RDWR);
    }
    stop();
}

GrowingPool::GrowingPool(size_t maxWorkers, size_t initialWorkers)
    : m_maxWorkers(std::max<size_t>(1, maxWorkers))
{
    std::lock_guard lock(m_mutex);
    while (m_workers.size() < std::min(initialWorkers, m_maxWorkers))
        startWorker();
}

GrowingPool::~GrowingPool()
{
    shutdown();
}

namespace {
thread_local GrowingPool *t_pool = nullptr;
thread_local bool t_released = false;
} // namespace

void GrowingPool::releaseCurrentWorker()
{
    GrowingPool *pool = t_pool;
    if (!pool || t_released)
        return;
    std::lock_guard lock(pool->m_mutex);
    --pool->m_busy;
    t_released = true;
}

void GrowingPool::startWorker()
{
    m_workers.emplace_back([this] { work(); });
}

void GrowingPool::enqueue(std::function<void()> job)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return;
    m_jobs.push_back(std::move(job));
    // Workers that are not busy take the waiting jobs, including one that has just finished a job
    // and is on its way back; a new worker only for a job that none of them will take.
    if (m_workers.size() - m_busy < m_jobs.size() && m_workers.size() < m_maxWorkers)
        startWorker();
    m_wake.notify_one();
}

size_t GrowingPool::workerCount()
{
    std::lock_guard lock(m_mutex);
    return m_workers.size();
}

void GrowingPool::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &worker : m_workers) {
        if (worker.joinable())
            worker.join();
    }
}

void GrowingPool::work()
{
    t_pool = this;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping, nothing left
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_busy;
        t_released = false;
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        if (!t_released)
            --m_busy;
    }
}

} // namespace corvanta::server
