#include "components/reachability/Reachability.h"

#include "platform/foundation/FirstPaint.h"
#include "platform/foundation/Timeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace components {

namespace {

Reachability::SourceFactory &sourceFactory()
{
    static Reachability::SourceFactory factory;
    return factory;
}

bool interfaceUp(const QString &dir)
{
    QFile state(dir + QStringLiteral("/operstate"));
    if (!state.open(QIODevice::ReadOnly))
        return false;
    const QByteArray value = state.readAll().trimmed();
    // "unknown" is what many virtual and some wireless drivers report while carrying traffic.
    return value == "up" || value == "unknown";
}

template <typename Pred> bool anyInterface(const QString &root, Pred pred)
{
    const QDir dir(root);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : names) {
        if (name == QLatin1String("lo"))
            continue;
        const QString path = dir.filePath(name);
        if (interfaceUp(path) && pred(path))
            return true;
    }
    return false;
}

} // namespace

std::optional<bool> SystemReachabilitySource::defaultRouteUp(const QString &path, bool ipv6)
{
    QFile table(path);
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    constexpr unsigned kUp = 0x0001, kReject = 0x0200; // RTF_UP, RTF_REJECT
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        QByteArray name, destination, prefix, flagsText;
        if (ipv6 && fields.size() >= 10) {
            // destination, its prefix length, source, its prefix length, next hop, metric,
            // references, use, flags, interface
            destination = fields[0];
            prefix = fields[1];
            flagsText = fields[8];
            name = fields[9];
        } else if (!ipv6 && fields.size() >= 8) {
            // interface, destination, gateway, flags, references, use, metric, mask, ...
            name = fields[0];
            destination = fields[1];
            flagsText = fields[3];
            prefix = fields[7];
        } else {
            continue;
        }
        bool ok = false;
        const unsigned flags = flagsText.toUInt(&ok, 16);
        const auto zero = [](const QByteArray &hex) {
            return !hex.isEmpty() && std::all_of(hex.begin(), hex.end(), [](char c) { return c == '0'; });
        };
        if (ok && name != "lo" && zero(destination) && zero(prefix) && (flags & kUp) && !(flags & kReject))
            return true;
    }
    return false;
}

namespace {

// Watches the system's network state on a thread of its own: reachable while a default route
// is up (as the desktop's network monitor tells "network available"), read again whenever the
// kernel announces a change of links or routes. Starting is kept off the main thread and out of
// the start, as it began as a library that took from 15 ms to well over 100 ms to load. One
// per process; it ends with the application object.
// How long after the first picture the backend starts loading.
constexpr int kLoadAfterFirstPictureMs = 1000;
// When nothing paints (no window), the backend still loads after this long.
constexpr int kFirstPaintFallbackMs = 1000;

class NetworkStateThread
{
public:
    enum Reachability { Unknown, Reachable, Unreachable };

    static NetworkStateThread &shared()
    {
        static NetworkStateThread *instance = new NetworkStateThread;
        return *instance;
    }

    Reachability reachability() const { return m_reachability.load(std::memory_order_acquire); }

    // Loads the backend (once) and then calls ready on the main thread while context lives.
    void load(QPointer<QObject> context, std::function<void()> ready)
    {
        auto deliver = [context, ready = std::move(ready)] {
            if (context && ready)
                ready();
        };
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_loaded) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(deliver), Qt::QueuedConnection);
            return;
        }
        m_waiting.push_back(std::move(deliver));
        if (m_thread)
            return;
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("reachability"));
        m_worker = new QObject;
        m_worker->moveToThread(m_thread);
        m_thread->start();
        QMetaObject::invokeMethod(
            m_worker, [this] { loadOnThread(); }, Qt::QueuedConnection);
        qAddPostRoutine(&NetworkStateThread::stop);
    }

    // Sources told of every change, on the main thread; added and removed there.
    void addListener(ReachabilitySource *source) { m_listeners.push_back(source); }
    void removeListener(ReachabilitySource *source) { std::erase(m_listeners, source); }

private:
    NetworkStateThread() = default;

    static Reachability readRoutes()
    {
        const std::optional<bool> v4 = SystemReachabilitySource::defaultRouteUp(QStringLiteral("/proc/net/route"), false);
        const std::optional<bool> v6 = SystemReachabilitySource::defaultRouteUp(QStringLiteral("/proc/net/ipv6_route"), true);
        if (!v4 && !v6)
            return Unknown;
        return v4.value_or(false) || v6.value_or(false) ? Reachable : Unreachable;
    }

    // Runs on the thread: the first reading, then the kernel's announcements.
    void loadOnThread()
    {
        platform::Timeline::mark("reachability backend loading");
        m_reachability.store(readRoutes(), std::memory_order_release);
        const int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        sockaddr_nl address {};
        address.nl_family = AF_NETLINK;
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
        if (socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            auto *notifier = new QSocketNotifier(socket, QSocketNotifier::Read, m_worker);
            QObject::connect(notifier, &QSocketNotifier::activated, m_worker, [this, socket] {
                // The messages only say that something changed; the tables say what is.
                char buffer[8192];
                while (::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
                }
                const Reachability now = readRoutes();
                if (m_reachability.exchange(now, std::memory_order_acq_rel) != now)
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(), [this] { tellListeners(); }, Qt::QueuedConnection);
            });
        } else if (socket >= 0) {
            ::close(socket); // no announcements: the first reading stays
        }
        platform::Timeline::mark("reachability backend loaded");
        std::vector<std::function<void()>> waiting;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_loaded = true;
            waiting.swap(m_waiting);
        }
        for (auto &deliver : waiting)
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(deliver), Qt::QueuedConnection);
    }

    void tellListeners()
    {
        const std::vector<ReachabilitySource *> listeners = m_listeners;
        for (ReachabilitySource *source : listeners)
            if (std::find(m_listeners.begin(), m_listeners.end(), source) != m_listeners.end())
                emit source->changed();
    }

    static void stop()
    {
        NetworkStateThread &self = shared();
        QThread *thread = nullptr;
        {
            const std::lock_guard<std::mutex> guard(self.m_lock);
            thread = self.m_thread;
        }
        if (!thread)
            return;
        thread->quit();
        thread->wait();
    }

    std::atomic<Reachability> m_reachability {Unknown};
    std::mutex m_lock;
    bool m_loaded = false;
    std::vector<std::function<void()>> m_waiting;
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;
    std::vector<ReachabilitySource *> m_listeners;
};

} // namespace

void ReachabilitySource::whenReady(QObject *context, std::function<void()> ready)
{
    QTimer::singleShot(0, context, std::move(ready));
}

void SystemReachabilitySource::whenReady(QObject *context, std::function<void()> ready)
{
    // Nothing is loaded before the first picture, nor while the first screen is still taking
    // its first replies in (loading competes with them for the processor); the backend then
    // loads on its own thread, and the first status follows once it has. Until then the
    // status is unknown to whoever listens, which the screens handle.
    QPointer<QObject> guard(context);
    platform::afterFirstPaint(context, [guard, ready = std::move(ready)]() mutable {
        if (!guard)
            return;
        QTimer::singleShot(kLoadAfterFirstPictureMs, guard, [guard, ready = std::move(ready)]() mutable {
            NetworkStateThread::shared().load(guard, std::move(ready));
        });
    }, kFirstPaintFallbackMs);
}

SystemReachabilitySource::SystemReachabilitySource(QObject *parent)
    : ReachabilitySource(parent)
{
    NetworkStateThread::shared().addListener(this);
}

SystemReachabilitySource::~SystemReachabilitySource()
{
    NetworkStateThread::shared().removeListener(this);
}

bool SystemReachabilitySource::start()
{
    // The backend is loaded once the first status can be given (see whenReady).
    return true;
}

int SystemReachabilitySource::status() const
{
    bool reachable = false;
    switch (NetworkStateThread::shared().reachability()) {
    case NetworkStateThread::Reachable:
        reachable = true;
        break;
    case NetworkStateThread::Unreachable:
        reachable = false;
        break;
    case NetworkStateThread::Unknown:
        // Not read yet, or the routing tables cannot be read.
        reachable = anyInterfaceUp();
        break;
    }
    if (!reachable)
        return NotReachable;
    return wirelessInterfaceUp() ? ReachableViaWiFi : ReachableViaWWAN;
}

bool SystemReachabilitySource::wirelessInterfaceUp(const QString &netClassRoot)
{
    return anyInterface(netClassRoot,
                        [](const QString &path) { return QFileInfo::exists(path + QStringLiteral("/wireless")); });
}

bool SystemReachabilitySource::anyInterfaceUp(const QString &netClassRoot)
{
    return anyInterface(netClassRoot, [](const QString &) { return true; });
}

ManualReachabilitySource::ManualReachabilitySource(int initial, QObject *parent)
    : ReachabilitySource(parent)
    , m_status(initial)
{}

void ManualReachabilitySource::report(int status)
{
    m_status = status;
    emit changed();
}

Reachability::Reachability(const QString &hostName, std::unique_ptr<ReachabilitySource> source, QObject *parent)
    : QObject(parent)
    , m_hostName(hostName)
    , m_source(std::move(source))
{
    connect(m_source.get(), &ReachabilitySource::changed, this, &Reachability::sourceChanged);
}

Reachability::~Reachability() = default;

Reachability *Reachability::reachabilityWithHostName(const QString &hostName, QObject *parent)
{
    std::unique_ptr<ReachabilitySource> source;
    if (sourceFactory())
        source = sourceFactory()();
    if (!source)
        source = std::make_unique<SystemReachabilitySource>();
    return new Reachability(hostName, std::move(source), parent);
}

void Reachability::setSourceFactory(SourceFactory factory)
{
    sourceFactory() = std::move(factory);
}

bool Reachability::startNotifier()
{
    if (m_notifying)
        return true;
    if (!m_source->start())
        return false;
    m_notifying = true;
    if (!m_started) {
        m_started = true;
        // The first report follows the start, as soon as control returns to the event loop.
        m_source->whenReady(this, [this] { sourceChanged(); });
    }
    return true;
}

void Reachability::stopNotifier()
{
    m_notifying = false;
}

int Reachability::currentReachabilityStatus() const
{
    return m_source->status();
}

void Reachability::sourceChanged()
{
    if (m_notifying)
        emit reachabilityChanged(this);
}

} // namespace components
