#include "components/reachability/Reachability.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkInformation>
#include <QPointer>
#include <QTimer>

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

// Calls its function once, when the events pending at the first paint anywhere in the
// application have been handled, or after the fallback time when nothing paints.
class FirstPaintWaiter : public QObject
{
public:
    FirstPaintWaiter(QObject *context, std::function<void()> ready)
        : m_context(context)
        , m_ready(std::move(ready))
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(kFallbackMs, this, [this] { fire(); });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // After everything already waiting, the rest of the frame included.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
        }
        return false;
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            fire();
            return true;
        }
        return QObject::event(event);
    }

private:
    static constexpr int kFallbackMs = 1000;

    void fire()
    {
        if (m_done)
            return;
        m_done = true;
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_context && m_ready)
            m_ready();
        deleteLater();
    }

    QPointer<QObject> m_context;
    std::function<void()> m_ready;
    bool m_painted = false;
    bool m_done = false;
};

} // namespace

void ReachabilitySource::whenReady(QObject *context, std::function<void()> ready)
{
    QTimer::singleShot(0, context, std::move(ready));
}

void SystemReachabilitySource::whenReady(QObject *context, std::function<void()> ready)
{
    new FirstPaintWaiter(context, std::move(ready));
}

SystemReachabilitySource::SystemReachabilitySource(QObject *parent)
    : ReachabilitySource(parent)
{}

bool SystemReachabilitySource::start()
{
    // The backend is loaded with the first status asked for (see whenReady).
    return true;
}

void SystemReachabilitySource::loadBackend() const
{
    if (m_tried)
        return;
    m_tried = true;
    m_backend = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    if (m_backend) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                &ReachabilitySource::changed);
    }
}

int SystemReachabilitySource::status() const
{
    loadBackend();
    bool reachable = false;
    QNetworkInformation *info = m_backend ? QNetworkInformation::instance() : nullptr;
    if (info) {
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Site:
            reachable = true;
            break;
        case QNetworkInformation::Reachability::Unknown:
            reachable = anyInterfaceUp();
            break;
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Disconnected:
            reachable = false;
            break;
        }
    } else {
        reachable = anyInterfaceUp();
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
