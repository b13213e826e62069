/*
 * Checks the reachability monitor and its status sources. A manual source lets tests report
 * statuses at will. The system source derives a status from a directory of interfaces, from
 * routing tables and from a backend loaded later off the main thread. Its static helpers take a
 * root path or file name, so each rule is tested on temporary files. The monitor passes its
 * source's reports on as reachabilityChanged, the first one through the event loop once
 * startNotifier has run.
 */
#include "components/reachability/Reachability.h"
#include "platform/foundation/Timeline.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <optional>

using components::ManualReachabilitySource;
using components::Reachability;
using components::SystemReachabilitySource;

TEST(Reachability, FirstReportFollowsStartAndEveryReportIsPassedOn)
{
    // The source starts at WWAN, but what the monitor gives out is the reports the source makes.
    auto source = std::make_unique<ManualReachabilitySource>(components::ReachableViaWWAN);
    ManualReachabilitySource *manual = source.get();
    Reachability monitor(QStringLiteral("probe.example"), std::move(source));
    QSignalSpy spy(&monitor, &Reachability::reachabilityChanged);

    manual->report(components::ReachableViaWiFi); // not started yet: nobody hears it
    EXPECT_EQ(spy.count(), 0);

    ASSERT_TRUE(monitor.startNotifier());
    EXPECT_EQ(spy.count(), 0); // the first report comes from the event loop
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    // The report made before start is the one that counts, so the status is WiFi, not the WWAN the
    // source was made with.
    EXPECT_EQ(monitor.currentReachabilityStatus(), components::ReachableViaWiFi);

    // After start, each report is passed on at once, even one that repeats the status, so two
    // reports take the count from 1 to 3.
    manual->report(components::ReachableViaWiFi);
    manual->report(components::NotReachable);
    EXPECT_EQ(spy.count(), 3);
    // Each signal carries the monitor that sent it.
    EXPECT_EQ(spy.last().at(0).value<Reachability *>(), &monitor);
    EXPECT_EQ(monitor.currentReachabilityStatus(), components::NotReachable);
}

TEST(Reachability, SourceFactoryMakesTheHostMonitorDrivable)
{
    ManualReachabilitySource *made = nullptr;
    // reachabilityWithHostName uses this factory, which keeps a pointer to the source it made so
    // the test can find it.
    Reachability::setSourceFactory([&made] {
        auto source = std::make_unique<ManualReachabilitySource>(components::NotReachable);
        made = source.get();
        return source;
    });
    std::unique_ptr<Reachability> monitor(Reachability::reachabilityWithHostName(QStringLiteral("probe.example")));
    // An empty factory brings back the default, which the second monitor shows is the system
    // source; resetting right away keeps other monitors off the manual source.
    Reachability::setSourceFactory({});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(monitor->source(), made);
    EXPECT_EQ(monitor->hostName(), QStringLiteral("probe.example"));
    EXPECT_EQ(monitor->currentReachabilityStatus(), components::NotReachable);

    std::unique_ptr<Reachability> real(Reachability::reachabilityWithHostName(QStringLiteral("probe.example")));
    EXPECT_NE(qobject_cast<SystemReachabilitySource *>(real->source()), nullptr);
}

TEST(Reachability, WirelessIsToldFromInterfacesThatAreUp)
{
    // Each interface becomes a directory holding an operstate file, plus a wireless directory when
    // the interface is wireless.
    struct Iface
    {
        const char *name;
        const char *state;
        bool wireless;
    };
    struct Case
    {
        const char *what;
        std::vector<Iface> ifaces;
        bool wifi;
        bool anyUp;
    };
    // WiFi needs an interface that is both wireless and up. Any-up looks at every interface: lo
    // with an unknown state does not count, and a down wireless interface does not hide a wired
    // one that is up.
    const std::vector<Case> cases = {
        {"wired only", {{"lo", "unknown", false}, {"eth0", "up", false}}, false, true},
        {"wireless up", {{"eth0", "down", false}, {"wlan0", "up", true}}, true, true},
        {"wireless down", {{"eth0", "up", false}, {"wlan0", "down", true}}, false, true},
        {"only loopback", {{"lo", "unknown", false}}, false, false},
        {"nothing", {}, false, false},
    };
    for (const Case &c : cases) {
        // A fresh directory per case keeps the interfaces of one case out of the next.
        QTemporaryDir root;
        for (const Iface &iface : c.ifaces) {
            const QString dir = root.filePath(QString::fromLatin1(iface.name));
            QDir().mkpath(dir);
            QFile state(dir + QStringLiteral("/operstate"));
            ASSERT_TRUE(state.open(QIODevice::WriteOnly));
            state.write(QByteArray(iface.state) + '\n');
            if (iface.wireless)
                QDir().mkpath(dir + QStringLiteral("/wireless"));
        }
        EXPECT_EQ(SystemReachabilitySource::wirelessInterfaceUp(root.path()), c.wifi) << c.what;
        EXPECT_EQ(SystemReachabilitySource::anyInterfaceUp(root.path()), c.anyUp) << c.what;
    }
}

TEST(Reachability, ReachableWhileADefaultRouteIsUp)
{
    // Builds routing tables as text: IPv4 as a tab-separated table under a header row, IPv6 as
    // space-separated rows without one.
    const QByteArray v4Header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const auto v4 = [](const char *iface, const char *destination, const char *flags, const char *mask) {
        return QByteArray(iface) + "\t" + destination + "\t010200C0\t" + flags + "\t0\t0\t0\t" + mask + "\t0\t0\t0\n";
    };
    const QByteArray zero6(32, '0');
    const auto v6 = [&](const QByteArray &destination, const char *prefix, const char *flags, const char *iface) {
        return destination + " " + prefix + " " + zero6 + " 00 " + zero6 + " 00000400 00000003 00000000 " + flags
            + "     " + iface + "\n";
    };
    struct Case
    {
        const char *what;
        QByteArray table;
        bool ipv6;
        std::optional<bool> up;
    };
    // Each false case differs from its matching default-route case in a single field (destination,
    // mask, flags or interface), and a header with no rows is false too.
    const Case cases[] = {
        {"IPv4 default route", v4Header + v4("eth0", "00000000", "0003", "00000000"), false, true},
        {"IPv4 local network only", v4Header + v4("eth0", "000200C0", "0001", "00FFFFFF"), false, false},
        {"IPv4 default route not up", v4Header + v4("eth0", "00000000", "0002", "00000000"), false, false},
        {"IPv4 default route through loopback", v4Header + v4("lo", "00000000", "0003", "00000000"), false, false},
        {"IPv4 header only", v4Header, false, false},
        {"IPv6 default route", v6(zero6, "00", "00000003", "wlan0"), true, true},
        {"IPv6 rejecting default route", v6(zero6, "00", "00200200", "eth0"), true, false},
        {"IPv6 default route through loopback", v6(zero6, "00", "00000003", "lo"), true, false},
        {"IPv6 local prefix only", v6("fd" + QByteArray(30, '0'), "40", "00000001", "eth0"), true, false},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        QFile table(dir.filePath(QStringLiteral("route")));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write(c.table);
        table.close();
        EXPECT_EQ(SystemReachabilitySource::defaultRouteUp(table.fileName(), c.ipv6), c.up) << c.what;
    }
    // A table that cannot be read gives no answer at all, which is distinct from false.
    EXPECT_EQ(SystemReachabilitySource::defaultRouteUp(QStringLiteral("/nonexistent/route"), false), std::nullopt);
}

TEST(Reachability, SystemSourceAnswersOneOfTheThreeReports)
{
    // This starts the real source on the machine running the test, so only the range of the answer
    // is checked.
    SystemReachabilitySource source;
    ASSERT_TRUE(source.start());
    const int status = source.status();
    EXPECT_TRUE(status == components::NotReachable || status == components::ReachableViaWWAN
                || status == components::ReachableViaWiFi);
}

namespace {

// These are atomics because the backend is expected to load on a thread other than the one that
// checks them.
std::atomic<bool> g_loadedOnMainThread {false};
std::atomic<int> g_loads {0};

// A timeline sink that counts backend loads and notes whether any of them ran on the application's
// main thread; other events are ignored.
void recordLoad(QByteArrayView event, QByteArrayView)
{
    if (event == QByteArrayView("reachability backend loading")) {
        ++g_loads;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            g_loadedOnMainThread = true;
    }
}

} // namespace

TEST(Reachability, SystemSourceLoadsItsBackendOffTheMainThreadAfterTheFirstPicture)
{
    // The sink is set before the monitor exists, so a load cannot happen unrecorded.
    platform::Timeline::setSink(&recordLoad);
    Reachability monitor(QStringLiteral("probe.example"), std::make_unique<SystemReachabilitySource>());
    QSignalSpy spy(&monitor, &Reachability::reachabilityChanged);
    ASSERT_TRUE(monitor.startNotifier());
    // Until the backend is there, the status comes from the interfaces.
    const int early = monitor.currentReachabilityStatus();
    EXPECT_TRUE(early == components::NotReachable || early == components::ReachableViaWWAN
                || early == components::ReachableViaWiFi);

    // Showing a window produces the first picture, after which the backend loads.
    QWidget window;
    window.resize(40, 40);
    window.show();
    ASSERT_TRUE(spy.wait(60000)); // the first report, once loaded
    // The sink is removed before the checks, so later code no longer reports into it.
    platform::Timeline::setSink(nullptr);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(g_loadedOnMainThread);
    // At most one is accepted, since the count can be zero when the backend was already loaded
    // earlier in this process.
    EXPECT_LE(g_loads.load(), 1); // once per process, also for a second monitor

    // A second monitor, with the backend already loaded, still sends its own first report once a
    // window shows.
    Reachability second(QStringLiteral("probe.example"), std::make_unique<SystemReachabilitySource>());
    QSignalSpy again(&second, &Reachability::reachabilityChanged);
    second.startNotifier();
    QWidget other;
    other.show();
    ASSERT_TRUE(again.wait(60000));
    EXPECT_EQ(again.count(), 1);
}
