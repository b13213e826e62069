#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace components {

// What the monitor reports: the probe host cannot be reached, it can be reached
// but not through Wi-Fi, or it can be reached through Wi-Fi.
enum NetworkStatus : int {
    NotReachable = 0,
    ReachableViaWWAN = 1,
    ReachableViaWiFi = 2,
};

// Where the monitor's reports come from. The system source watches the
// desktop's network state; tests drive a ManualReachabilitySource.
class ReachabilitySource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ReachabilitySource() override = default;

    virtual int status() const = 0;
    // Begins watching; changes are announced through changed().
    virtual bool start() = 0;
    // Calls ready (while context lives) once the source can give its first status; by
    // default on the next turn of the event loop.
    virtual void whenReady(QObject *context, std::function<void()> ready);

signals:
    void changed();
};

// Reachable while the system has a default route that is up (IPv4 or IPv6, not through
// loopback), watched through the kernel's routing announcements; Wi-Fi is told from the
// interfaces that are up and carry a "wireless" entry under the system's network class folder.
class SystemReachabilitySource : public ReachabilitySource
{
    Q_OBJECT
public:
    explicit SystemReachabilitySource(QObject *parent = nullptr);
    ~SystemReachabilitySource() override;
    int status() const override;
    bool start() override;
    // Ready once the backend has loaded off the main thread, which starts a second after the
    // application has drawn its first frame (or two seconds after the start when nothing
    // paints): loading takes a while and must not compete with the first picture or the first
    // replies. Until then the status comes from the interfaces that are up.
    void whenReady(QObject *context, std::function<void()> ready) override;

    // True when an interface under netClassRoot (normally /sys/class/net)
    // other than loopback is up and has a "wireless" entry.
    static bool wirelessInterfaceUp(const QString &netClassRoot = QStringLiteral("/sys/class/net"));
    // True when some interface other than loopback is up (used while the routing tables are
    // not read yet, or cannot be).
    static bool anyInterfaceUp(const QString &netClassRoot = QStringLiteral("/sys/class/net"));
    // True when the routing table at path (/proc/net/route, or /proc/net/ipv6_route with ipv6)
    // holds a default route that is up and does not reject, through an interface other than
    // loopback; nullopt when the table cannot be read.
    static std::optional<bool> defaultRouteUp(const QString &path, bool ipv6);
};

// A source whose status is set by hand; every set is a report, also when the
// value did not change.
class ManualReachabilitySource : public ReachabilitySource
{
    Q_OBJECT
public:
    explicit ManualReachabilitySource(int initial = ReachableViaWiFi, QObject *parent = nullptr);
    int status() const override { return m_status; }
    bool start() override { return true; }
    void report(int status);

private:
    int m_status;
};

// The reachability monitor: created for a probe host, it reports the current
// status through reachabilityChanged() once after startNotifier() and on every
// change after that, on the thread it lives on (the main thread).
class Reachability : public QObject
{
    Q_OBJECT
public:
    Reachability(const QString &hostName, std::unique_ptr<ReachabilitySource> source, QObject *parent = nullptr);
    ~Reachability() override;

    // The monitor of the real system for the host.
    static Reachability *reachabilityWithHostName(const QString &hostName, QObject *parent = nullptr);

    // Factory used by reachabilityWithHostName; tests replace it to make the
    // application's monitor drivable. An empty function restores the system one.
    using SourceFactory = std::function<std::unique_ptr<ReachabilitySource>()>;
    static void setSourceFactory(SourceFactory factory);

    QString hostName() const { return m_hostName; }
    ReachabilitySource *source() const { return m_source.get(); }

    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return m_notifying; }

    int currentReachabilityStatus() const;

signals:
    void reachabilityChanged(components::Reachability *reachability);

private:
    void sourceChanged();

    QString m_hostName;
    std::unique_ptr<ReachabilitySource> m_source;
    bool m_notifying = false;
    bool m_started = false;
};

} // namespace components
