// The local catalogue service under load: starts the corvanta-catalogue executable on a free
// loopback port, then C clients each send R getHomeType requests one after another (a new
// connection per request, as the application's client does), all clients at once. Prints the
// request times (min/median/p99/max) and the service's resident memory after every 1,000
// requests, and whether no request took over 100 ms and the memory stayed flat after the
// first 1,000.
//
// With --idle N it measures instead how idle connections weigh on the others: rounds of the same
// load, alternately on its own and while N idle connections are held open (half send nothing, half
// the start of a request; each one the service cuts is opened again), and prints each round's
// request times and the min/median/max over the rounds of each kind.
//
//   bench_server_load [--clients C] [--requests R] [--idle N [--rounds K]] [--service PATH]
//                     [-- service arguments]
//
// Sends to 127.0.0.1 only; ends the service it started.

#include "service/KVRNetdata.h"

#include <QByteArray>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Service
{
    pid_t pid = -1;
    int port = -1;
};

// Starts the service on port 0 and reads the port from its "listening on" line.
Service startService(const std::string &program, const std::vector<std::string> &extra)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        static char portFlag[] = "--port", zero[] = "0";
        argv.push_back(portFlag);
        argv.push_back(zero);
        for (const std::string &arg : extra)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    Service service;
    service.pid = pid;
    const size_t colon = line.rfind(':');
    if (line.rfind("listening on", 0) == 0 && colon != std::string::npos)
        service.port = std::atoi(line.c_str() + colon + 1);
    return service;
}

// A number from the service's /proc status: "VmRSS:" (KiB) or "Threads:".
long statusValue(pid_t pid, const std::string &wanted)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == wanted) {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// The service's processor time so far (user and system, all threads), in milliseconds.
double cpuMs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) // fields 3 .. 13
        fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

std::string homeTypeRequest(int port)
{
    const RequestParameters parameters
        = KVRNetdata::parametersOf(RequestKind::HomeType, {QStringLiteral("u0123456789abcde"), QStringLiteral("17.0")});
    QByteArray body;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return "POST /TundraStage/API/recommend HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
        + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n\r\n" + body.toStdString();
}

// A new connection to the service, or -1.
int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One request on a new connection; the milliseconds it took, or -1 when it failed.
double sendOnce(int port, const std::string &request)
{
    const Clock::time_point begin = Clock::now();
    const int fd = connectTo(port);
    if (fd < 0)
        return -1;
    bool ok = true;
    for (size_t sent = 0; ok && sent < request.size();) {
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        ok = n > 0;
        sent += ok ? size_t(n) : 0;
    }
    std::string reply;
    char buffer[16384];
    while (ok) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, size_t(n));
    }
    close(fd);
    if (!ok || reply.rfind("HTTP/1.1 200", 0) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

double at(const std::vector<double> &sorted, double fraction)
{
    return sorted[std::min(sorted.size() - 1, size_t(fraction * double(sorted.size())))];
}

// Holds `count` idle connections open until it goes: half send nothing, half the start of a
// request; each one the service closes is opened again. Sleeps in poll() until one is closed.
class IdleConnections
{
public:
    IdleConnections(int port, size_t count)
        : m_port(port)
    {
        for (size_t i = 0; i < count; ++i)
            m_connections.push_back({open(i), POLLIN, 0});
        m_stop = eventfd(0, EFD_CLOEXEC);
        m_connections.push_back({m_stop, POLLIN, 0});
        m_keeper = std::thread([this] { keep(); });
    }
    ~IdleConnections()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_stop, &one, sizeof one);
        m_keeper.join();
        for (const pollfd &entry : m_connections)
            close(entry.fd);
    }
    long reopened() const { return m_reopened; }

private:
    int open(size_t i) const
    {
        const int fd = connectTo(m_port);
        static const char start[] = "POST /TundraStage/API/rec";
        if (fd >= 0 && i % 2)
            send(fd, start, sizeof start - 1, MSG_NOSIGNAL);
        return fd;
    }
    void keep()
    {
        for (;;) {
            if (poll(m_connections.data(), m_connections.size(), -1) <= 0)
                continue;
            if (m_connections.back().revents)
                return;
            for (size_t i = 0; i + 1 < m_connections.size(); ++i) {
                if (!m_connections[i].revents)
                    continue;
                close(m_connections[i].fd);
                m_connections[i].fd = open(i);
                ++m_reopened;
            }
        }
    }

    const int m_port;
    std::vector<pollfd> m_connections; // the last one is the stop event
    int m_stop = -1;
    std::thread m_keeper;
    std::atomic<long> m_reopened {0};
};

// Each client's requests one after another, all clients at once: the sorted times of those
// answered, and how many failed.
std::pair<std::vector<double>, long> load(int port, const std::string &request, int clients, int perClient)
{
    std::vector<double> times(size_t(clients * perClient), -1);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (int r = 0; r < perClient; ++r)
                times[size_t(c * perClient + r)] = sendOnce(port, request);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const long failed = std::count(times.begin(), times.end(), -1.0);
    std::erase(times, -1.0);
    std::sort(times.begin(), times.end());
    return {times, failed};
}

// Rounds of the load, alternately on its own and with `idle` idle connections held open.
void compareWithIdle(int port, const std::string &request, int clients, int perClient, size_t idle, int rounds)
{
    rlimit descriptors {};
    getrlimit(RLIMIT_NOFILE, &descriptors);
    descriptors.rlim_cur = descriptors.rlim_max;
    setrlimit(RLIMIT_NOFILE, &descriptors);
    std::vector<double> maxima[2], p99s[2], medians[2];
    for (int round = 0; round < rounds; ++round) {
        for (int withIdle = 0; withIdle < 2; ++withIdle) {
            std::unique_ptr<IdleConnections> held;
            if (withIdle)
                held = std::make_unique<IdleConnections>(port, idle);
            // Both kinds of round alike: the service has taken the idle ones in before the load.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto [times, failed] = load(port, request, clients, perClient);
            const long reopened = held ? held->reopened() : 0;
            held.reset();
            if (times.empty())
                continue;
            std::printf("round %d, %5zu idle: request time ms min %.2f, median %.2f, p99 %.2f, max %.2f; over 100 ms: "
                        "%ld; failed %ld; idle ones cut and reopened %ld\n",
                        round + 1, withIdle ? idle : 0, times.front(), at(times, 0.5), at(times, 0.99), times.back(),
                        long(std::count_if(times.begin(), times.end(), [](double t) { return t > 100; })), failed,
                        reopened);
            maxima[withIdle].push_back(times.back());
            p99s[withIdle].push_back(at(times, 0.99));
            medians[withIdle].push_back(at(times, 0.5));
        }
    }
    for (int withIdle = 0; withIdle < 2; ++withIdle) {
        std::printf("%5zu idle over %d rounds (min/median/max):", withIdle ? idle : 0, rounds);
        for (auto [name, values] : {std::pair {"median", &medians[withIdle]}, std::pair {"p99", &p99s[withIdle]},
                                    std::pair {"max", &maxima[withIdle]}}) {
            std::sort(values->begin(), values->end());
            if (!values->empty())
                std::printf(" %s %.2f/%.2f/%.2f ms;", name, values->front(), at(*values, 0.5), values->back());
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    int clients = 32;
    int perClient = 100;
    size_t idle = 0;
    int rounds = 3;
    std::string program = CORVANTA_CATALOGUE_EXECUTABLE;
    std::vector<std::string> extra;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--clients" && i + 1 < argc)
            clients = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--requests" && i + 1 < argc)
            perClient = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--idle" && i + 1 < argc)
            idle = size_t(std::max(0, std::atoi(argv[++i])));
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--service" && i + 1 < argc)
            program = argv[++i];
        else if (arg == "--") {
            extra.assign(argv + i + 1, argv + argc);
            break;
        } else {
            std::fprintf(stderr,
                         "usage: bench_server_load [--clients C] [--requests R] [--idle N [--rounds K]] "
                         "[--service PATH] [-- args]\n");
            return 2;
        }
    }

    const Service service = startService(program, extra);
    if (service.port <= 0) {
        std::fprintf(stderr, "the catalogue service did not start\n");
        return 1;
    }
    const std::string request = homeTypeRequest(service.port);
    // One request first, so that the catalogue and the reply key are loaded before the clock runs.
    if (sendOnce(service.port, request) < 0) {
        std::fprintf(stderr, "the catalogue service does not answer getHomeType\n");
        kill(service.pid, SIGTERM);
        waitpid(service.pid, nullptr, 0);
        return 1;
    }

    if (idle > 0) {
        compareWithIdle(service.port, request, clients, perClient, idle, rounds);
        kill(service.pid, SIGTERM);
        waitpid(service.pid, nullptr, 0);
        return 0;
    }

    const int total = clients * perClient;
    std::vector<double> times(size_t(total), -1);
    std::atomic<int> done {0};
    std::vector<long> memory; // after each 1,000 requests
    std::mutex memoryMutex;
    std::vector<std::thread> threads;
    const double cpuBefore = cpuMs(service.pid);
    const Clock::time_point begin = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (int r = 0; r < perClient; ++r) {
                times[size_t(c * perClient + r)] = sendOnce(service.port, request);
                const int finished = ++done;
                if (finished % 1000 == 0) {
                    const long kib = statusValue(service.pid, "VmRSS:");
                    std::lock_guard lock(memoryMutex);
                    memory.push_back(kib);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    const long finalKiB = statusValue(service.pid, "VmRSS:");
    const double cpu = cpuMs(service.pid) - cpuBefore;
    const long serviceThreads = statusValue(service.pid, "Threads:");
    kill(service.pid, SIGTERM);
    waitpid(service.pid, nullptr, 0);

    const long failed = std::count(times.begin(), times.end(), -1.0);
    std::vector<double> sorted;
    for (double t : times)
        if (t >= 0)
            sorted.push_back(t);
    std::sort(sorted.begin(), sorted.end());
    std::printf("%d clients x %d requests of getHomeType in %.2f s (%.0f requests/s), %ld failed\n", clients, perClient,
                wall, double(total) / wall, failed);
    if (!sorted.empty())
        std::printf("request time ms: min %.2f, median %.2f, p99 %.2f, max %.2f; over 100 ms: %ld\n", sorted.front(),
                    at(sorted, 0.5), at(sorted, 0.99), sorted.back(),
                    long(std::count_if(sorted.begin(), sorted.end(), [](double t) { return t > 100; })));
    std::printf("service processor time: %.0f ms (%.3f ms per request)\n", cpu, cpu / double(total));
    std::printf("service memory (KiB) after each 1,000 requests:");
    for (long kib : memory)
        std::printf(" %ld", kib);
    std::printf("; at the end %ld (%ld threads)\n", finalKiB, serviceThreads);
    if (memory.size() >= 2)
        std::printf("growth after the first 1,000 requests: %+ld KiB (%+.1f KiB per 1,000 requests)\n",
                    finalKiB - memory.front(), double(finalKiB - memory.front()) * 1000.0 / double(total - 1000));
    const bool fast = failed == 0 && !sorted.empty() && sorted.back() <= 100;
    std::printf("no request over 100 ms: %s\n", fast ? "yes" : "no");
    return 0;
}
