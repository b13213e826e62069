#include "components/reachability/Reachability.h"

#include "platform/foundation/FirstPaint.h"
#include "platform/foundation/Timeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkInformation>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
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

// Loads the system's network information backend and watches it on a thread of its own:
// loading takes from about 15 ms to well over 100 ms on a busy machine, which the main thread
// (answering the first requests) must not wait for. One per process, as the backend is; it
// ends with the application object.
// How long after the first picture the backend starts loading.
constexpr int kLoadAfterFirstPictureMs = 1000;
// When nothing paints (no window), the backend still loads after this long.
constexpr int kFirstPaintFallbackMs = 1000;

class NetworkInformationThread
{
public:
    enum Reachability { Unknown, Reachable, Unreachable };

    static NetworkInformationThread &shared()
    {
        static NetworkInformationThread *instance = new NetworkInformationThread;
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
        qAddPostRoutine(&NetworkInformationThread::stop);
    }

    // Sources told of every change, on the main thread; added and removed there.
    void addListener(ReachabilitySource *source) { m_listeners.push_back(source); }
    void removeListener(ReachabilitySource *source) { std::erase(m_listeners, source); }

private:
    NetworkInformationThread() = default;

    static Reachability reachabilityOf(QNetworkInformation::Reachability value)
    {
        switch (value) {
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Site:
            return Reachable;
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Disconnected:
            return Unreachable;
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
        return Unknown;
    }

    void loadOnThread()
    {
        platform::Timeline::mark("reachability backend loading");
        const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        QNetworkInformation *info = loaded ? QNetworkInformation::instance() : nullptr;
        if (info) {
            m_reachability.store(reachabilityOf(info->reachability()), std::memory_order_release);
            // Heard on this thread, where the backend reports.
            QObject::connect(info, &QNetworkInformation::reachabilityChanged, m_worker,
                             [this](QNetworkInformation::Reachability value) {
                                 m_reachability.store(reachabilityOf(value), std::memory_order_release);
                                 QMetaObject::invokeMethod(
                                     QCoreApplication::instance(), [this] { tellListeners(); }, Qt::QueuedConnection);
                             });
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
        NetworkInformationThread &self = shared();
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
            NetworkInformationThread::shared().load(guard, std::move(ready));
        });
    }, kFirstPaintFallbackMs);
}

SystemReachabilitySource::SystemReachabilitySource(QObject *parent)
    : ReachabilitySource(parent)
{
    NetworkInformationThread::shared().addListener(this);
}

SystemReachabilitySource::~SystemReachabilitySource()
{
    NetworkInformationThread::shared().removeListener(this);
}

bool SystemReachabilitySource::start()
{
    // The backend is loaded once the first status can be given (see whenReady).
    return true;
}

int SystemReachabilitySource::status() const
{
    bool reachable = false;
    switch (NetworkInformationThread::shared().reachability()) {
    case NetworkInformationThread::Reachable:
        reachable = true;
        break;
    case NetworkInformationThread::Unreachable:
        reachable = false;
        break;
    case NetworkInformationThread::Unknown:
        // Still loading, no backend, or a backend that cannot tell.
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
