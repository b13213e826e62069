// Tap-to-frame benchmark. Each run starts the application afresh (the same application object
// and tab shell as corvanta, against the local service, on a container whose home is already
// archived), waits until the home shows its five replies and has stood for a moment as a user
// would look at it, then taps the first tile of the first row with a real touch and times until
// the title page's player has drawn its first video frame. That title's first source names a
// missing file, as on the home, so the page falls back to its next source. The benchmark does
// not load the player itself: the application does whatever it does.
//
// The peer, in the same run: the replies on that path's critical chain made by the service
// client one after the other (guessLike, then getVideoDetail; the favourite check goes out
// beside them), the failing fetch of the missing file, and a plain libmpv client opening the
// address that plays, in a fresh process of its own, to its first frame drawn.
//
//   corvanta-tap-bench [runs] [--idle ms]
//
// Prints min / median / max of each and of the ratio per run, and says how many taps found the
// player's library already loaded.

#include "bench/support/TitlePathPeer.h"

#include "app/AppDelegate.h"
#include "app/MainTabBarController.h"
#include "catalogue/KVRRecommendTableCell.h"
#include "catalogue/RecommendViewController.h"
#include "server/CatalogueServer.h"
#include "service/AppSettings.h"
#include "service/KVRNetInterface.h"
#include "service/TextUtilities.h"
#include "shell/KVRViewMovie.h"

#include "platform/foundation/Timeline.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

struct Figures
{
    std::vector<double> values;
    double at(double q) const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v[size_t(q * double(v.size() - 1) + 0.5)];
    }
    void print(const char *name) const
    {
        std::printf("%-52s min %7.1f  median %7.1f  max %7.1f\n", name, at(0), at(0.5), at(1));
    }
};

template <typename F> bool spin(F done, int timeoutMs)
{
    QDeadlineTimer limit(timeoutMs);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

bool playerLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmpv.so");
}

// ---- The child: the application, a tap, the first video frame ----

QElapsedTimer g_sinceTap;

// With TAP_BENCH_TIMELINE set, the child writes the application's marks to standard error as
// milliseconds since the tap, and the parent prints them.
void printMark(QByteArrayView event, QByteArrayView detail)
{
    if (!g_sinceTap.isValid())
        return;
    std::fprintf(stderr, "%8.2f %.*s %.*s\n", double(g_sinceTap.nsecsElapsed()) / 1e6, int(event.size()), event.data(),
                 int(detail.size()), detail.data());
}

// Connects to the player's surface as soon as it exists and ends the process at its first
// frame, printing the milliseconds since the tap.
class FirstVideoFrame : public QObject
{
    Q_OBJECT
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && platform::Timeline::enabled())
            platform::Timeline::mark("paint", watched->metaObject()->className());
        if (!m_connected && event->type() == QEvent::Show
            && qstrcmp(watched->metaObject()->className(), "components::VideoSurface") == 0) {
            m_connected = true;
            connect(watched, SIGNAL(frameDrawn()), this, SLOT(drawn()));
        }
        return false;
    }

public slots:
    void drawn()
    {
        // The frame is on screen once the surface's paint, queued now, has run.
        QMetaObject::invokeMethod(
            this,
            [this] {
                std::printf("%.3f\n", double(g_sinceTap.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                ::_exit(0);
            },
            Qt::QueuedConnection);
    }

private:
    bool m_connected = false;
};

int child(int argc, char **argv, int idleMs)
{
    if (qEnvironmentVariableIsSet("TAP_BENCH_TIMELINE"))
        platform::Timeline::setSink(&printMark);
    platform::Application application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AppDelegate delegate;
    application.setDelegate(&delegate);
    application.launch();
    auto *tabs = qobject_cast<MainTabBarController *>(application.keyWindow()->rootViewController());
    RecommendViewController *home = tabs ? tabs->recommend() : nullptr;
    if (!home)
        return 2;
    int replies = 0;
    QObject::connect(home, &RecommendViewController::homeReplyHandled, [&replies] { ++replies; });
    KVRRecommendTableCell *row = nullptr;
    if (!spin(
            [&] {
                row = replies >= 5 && home->tableview()
                    ? qobject_cast<KVRRecommendTableCell *>(home->tableview()->cellForRow({0, 0}))
                    : nullptr;
                return row && !row->tiles().isEmpty() && row->tiles().first();
            },
            20000))
        return 3;
    // The user looks at the home before tapping.
    spin([] { return false; }, idleMs);
    std::fprintf(stderr, "library at tap: %s\n", playerLibraryMapped() ? "loaded" : "not loaded");

    FirstVideoFrame watcher;
    qApp->installEventFilter(&watcher);
    g_sinceTap.start();
    platform::Timeline::mark("tap");
    platform::testing::tap(row->tiles().first());
    spin([] { return false; }, 20000);
    return 4;
}

// ---- The parent ----

struct ChildRun
{
    double ms = -1;
    bool libraryLoaded = false;
};

ChildRun runChild(const QString &home, const QString &service, int idleMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANTA_HOME"), home);
    env.insert(QStringLiteral("CORVANTA_SERVICE"), service);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::number(idleMs)});
    ChildRun run;
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        std::fprintf(stderr, "a child ended with %d: %s\n", process.exitCode(),
                     process.readAllStandardError().right(400).constData());
        process.kill();
        process.waitForFinished();
        return run;
    }
    bool ok = false;
    run.ms = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().toDouble(&ok);
    if (!ok)
        run.ms = -1;
    const QByteArray err = process.readAllStandardError();
    run.libraryLoaded = err.contains("library at tap: loaded");
    if (qEnvironmentVariableIsSet("TAP_BENCH_TIMELINE"))
        std::printf("child's timeline (ms since the tap):\n%s", err.constData());
    return run;
}

double plainOpen(const QString &address)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TAP_BENCH_PLAIN_MPV), {address});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        std::fprintf(stderr, "the plain libmpv open ended with %d: %s\n", process.exitCode(),
                     process.readAllStandardError().right(400).constData());
        return -1;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().toDouble();
}

// The title's critical chain of replies; `playing` gets the address that plays and `missing` the
// one that fails. Milliseconds.
double chainedReplies(const QString &titleId, QString *missing, QString *playing)
{
    QStringList sources;
    const double ms = TitlePathPeer::chainedReplies(titleId, QStringLiteral("0"), sources);
    const auto url = [&sources](int i) { return TextUtilities::judgeNSStringUrl(sources.value(i)).value_or(QString()); };
    *missing = url(0);
    *playing = url(1);
    return ms;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, atoi(argv[2]));

    int runs = 9, idleMs = 1000;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--idle" && i + 1 < argc)
            idleMs = std::max(0, atoi(argv[++i]));
        else
            runs = std::max(1, atoi(argv[i]));
    }
    QTemporaryDir archived;
    qputenv("CORVANTA_HOME", archived.path().toUtf8());
    corvanta::server::CatalogueServer service;
    if (service.start() < 0) {
        std::fprintf(stderr, "the local service did not start: %s\n", service.lastError().c_str());
        return 1;
    }
    const QString base = QString::fromStdString(service.baseUrl());
    qputenv("CORVANTA_SERVICE", base.toUtf8());
    platform::Application application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));

    // The title behind the first tile of the first home row.
    const QString titleId = QStringLiteral("1001");
    QString missing, playing;
    chainedReplies(titleId, &missing, &playing); // warm-up
    QNetworkAccessManager net;
    TitlePathPeer::fetch(net, missing);
    if (playing.isEmpty() || plainOpen(playing) < 0 || runChild(archived.path(), base, idleMs).ms < 0) {
        std::fprintf(stderr, "the warm-up failed\n");
        return 1;
    }

    std::printf("load average at start: %s\n", qPrintable(loadAverage()));
    Figures tap, replies, missingFetch, plain, peer, ratio;
    int loadedAtTap = 0;
    for (int i = 0; i < runs; ++i) {
        const ChildRun run = runChild(archived.path(), base, idleMs);
        const double r = chainedReplies(titleId, &missing, &playing);
        const double m = TitlePathPeer::fetch(net, missing);
        const double p = plainOpen(playing);
        if (run.ms < 0 || p < 0)
            return 1;
        loadedAtTap += run.libraryLoaded ? 1 : 0;
        tap.values.push_back(run.ms);
        replies.values.push_back(r);
        missingFetch.values.push_back(m);
        plain.values.push_back(p);
        peer.values.push_back(r + m + p);
        ratio.values.push_back(run.ms / (r + m + p));
    }
    std::printf("title %s, %d runs, the home idle %d ms before the tap (ms)\n", qPrintable(titleId), runs, idleMs);
    tap.print("tap on the tile to the first video frame");
    replies.print("guessLike then getVideoDetail (service client)");
    missingFetch.print("fetch of the missing first source");
    plain.print("plain libmpv open to the first frame");
    peer.print("peer: replies + missing source + plain open");
    ratio.print("ratio tap / peer, per run (aim <= 1.3)");
    std::printf("ratio of the medians: %.2f\n", tap.at(0.5) / peer.at(0.5));
    std::printf("taps that found the player's library loaded: %d of %d\n", loadedAtTap, runs);
    std::printf("load average at end: %s\n", qPrintable(loadAverage()));
    return 0;
}

#include "tap_bench.moc"
