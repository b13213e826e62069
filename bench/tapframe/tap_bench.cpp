// Tap-to-frame benchmark. Each run starts the application afresh (the same application object
// and tab shell as corvanta, against the local service, on a container whose home is already
// archived), waits until the home shows its five replies, then taps the first tile of the first
// row with a real touch at a set time after launch and times until the title page's player has
// drawn its first video frame. That title's first source names a missing file, as on the home, so
// the page falls back to its next source. The benchmark does not load the player itself: the
// application does whatever it does. The taps come 0.5, 1, 2 and 5 s after launch (or when the
// home has filled, if that is later), so that some find the player's preload under way and some
// find it finished. Each tap also gives the main thread's longest gap away from its event loop
// between the tap and the frame.
//
// The quick reopens: after the preload has finished, the first title plays a second and the user
// goes back; then another title of the row opens, by a tap as soon as the page has slid away, or
// by a message right after the back, while the page still slides away. Each is timed to that
// title's first frame, with the main thread's longest gap meanwhile (the player of the page left
// is torn down and the next libmpv instance made in the background just then).
//
// The peer, in the same run: the replies on that path's critical chain made by the service
// client one after the other (guessLike, then getVideoDetail; the favourite check goes out
// beside them), the failing fetch of the missing file, and a plain libmpv client opening the
// address that plays, in a fresh process of its own, to its first frame drawn. Tap and peer
// alternate which goes first.
//
//   corvanta-tap-bench [runs] [--idle ms] [--reopen]
//
// runs per tap time (default 9); --idle keeps one tap time, in milliseconds after launch;
// --reopen runs the quick reopens only. Prints
// min / median / max of each and of the ratio per run, and says how many taps found the player's
// preload finished.

#include "bench/support/EventWait.h"
#include "bench/support/LaunchedApplication.h"
#include "bench/support/TitlePathPeer.h"

#include "catalogue/KVRRecommendTableCell.h"
#include "catalogue/RecommendViewController.h"
#include "playback/KVRPlayVideoView.h"
#include "playback/PlayViewController.h"
#include "server/CatalogueServer.h"
#include "service/AppSettings.h"
#include "service/KVRNetInterface.h"
#include "service/TextUtilities.h"
#include "shell/KVRViewMovie.h"

#include "components/ads/Ads.h"
#include "components/player/MediaPlayer.h"

#include "platform/foundation/Timeline.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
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
    void print(const char *name, int decimals = 1) const
    {
        std::printf("%-52s min %7.*f  median %7.*f  max %7.*f\n", name, decimals, at(0), decimals, at(0.5), decimals,
                    at(1));
    }
};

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

// Connects to every player surface as soon as it is shown and calls `onFrame` after the first
// frame of a surface connected since the last arm() has been painted.
class FirstVideoFrame : public QObject
{
    Q_OBJECT
public:
    std::function<void()> onFrame;

    // From now on only surfaces made after this call count (a page left may show its own again
    // while it slides away).
    void arm()
    {
        ++m_armed;
        m_connected.clear();
        m_before.clear();
        for (QWidget *widget : QApplication::allWidgets())
            if (isSurface(widget))
                m_before.append(widget);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && platform::Timeline::enabled())
            platform::Timeline::mark("paint", watched->metaObject()->className());
        if (event->type() == QEvent::Show && !m_connected.contains(watched) && isSurface(watched)
            && !m_before.contains(watched)) {
            m_connected.insert(watched);
            connect(watched, SIGNAL(frameDrawn()), this, SLOT(drawn()));
        }
        return false;
    }

public slots:
    void drawn()
    {
        if (!m_connected.contains(sender()))
            return;
        // The frame is on screen once the surface's paint, queued now, has run.
        QMetaObject::invokeMethod(
            this,
            [this, armed = m_armed] {
                if (onFrame && armed == m_armed)
                    onFrame();
            },
            Qt::QueuedConnection);
    }

private:
    static bool isSurface(QObject *object)
    {
        return qstrcmp(object->metaObject()->className(), "components::VideoSurface") == 0;
    }

    int m_armed = 0; // a frame shown before the last arm() and answered after it is not counted
    QSet<QObject *> m_connected;
    QList<QPointer<QObject>> m_before; // a surface gone is null here, so its address may come back
};

// The main thread's longest stretch away from its event loop: a short timer whose late firings
// show how long the loop was held up. Its waits sleep.
class LoopGaps : public QObject
{
public:
    void start()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTick);
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    // The longest gap between two looks (or since the last one), in milliseconds.
    double longest()
    {
        look();
        return double(m_longest) / 1e6;
    }

private:
    static constexpr int kTick = 5;
    void look()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (now - m_last > 30'000'000 && platform::Timeline::enabled())
            platform::Timeline::mark("long gap ended", QByteArray::number(double(now - m_last) / 1e6, 'f', 1));
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Prints the milliseconds from the tap to the first video frame and the main thread's longest gap
// meanwhile, and ends the process.
void reportAndExit(LoopGaps &gaps)
{
    std::printf("%.3f %.3f\n", double(g_sinceTap.nsecsElapsed()) / 1e6, gaps.longest());
    std::fflush(stdout);
    ::_exit(0);
}

// What the child does: a tap on the home, or a title played and left and then another opened.
enum class Reopen { No, Tap, Message };

// In the quick reopen by a message, the time from the back button to the message's title.
constexpr int kMessageAfterBackMs = 0;

int child(int argc, char **argv, int tapAtMs, Reopen reopen)
{
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    if (qEnvironmentVariableIsSet("TAP_BENCH_TIMELINE"))
        platform::Timeline::setSink(&printMark);
    LaunchedApplication launched(argc, argv);
    RecommendViewController *home = launched.home;
    if (!home)
        return 2;
    int replies = 0;
    QObject::connect(home, &RecommendViewController::homeReplyHandled, [&replies] { ++replies; });
    KVRRecommendTableCell *row = nullptr;
    if (!benchwait::waitUntil(
            [&] {
                row = replies >= 5 && home->tableview()
                    ? qobject_cast<KVRRecommendTableCell *>(home->tableview()->cellForRow({0, 0}))
                    : nullptr;
                return row && row->tiles().size() > 2 && row->tiles().first();
            },
            20000))
        return 3;
    // The user looks at the home until the tap's time.
    benchwait::idle(int(std::max<qint64>(0, tapAtMs - sinceLaunch.elapsed())));
    std::fprintf(stderr, "preload at tap: %s\n", components::MediaPlayer::preloadFinished() ? "finished" : "under way");

    FirstVideoFrame watcher;
    qApp->installEventFilter(&watcher);
    LoopGaps gaps;
    QWidget *tile = row->tiles().first();
    if (reopen != Reopen::No) {
        // The first title plays a moment; the user goes back and at once taps the third tile of the row (the second
        // asks for a rating first).
        bool played = false;
        watcher.onFrame = [&played] { played = true; };
        platform::testing::tap(tile);
        if (!benchwait::waitUntil([&played] { return played; }, 20000))
            return 5;
        components::AdInterstitial::sharedInterstitial(components::adApplicationKey())->cancel();
        benchwait::idle(1000);
        auto *stack = home->navigationController();
        auto *page = stack ? qobject_cast<PlayViewController *>(stack->topViewController()) : nullptr;
        if (!page)
            return 6;
        QElapsedTimer sinceBack;
        sinceBack.start();
        page->playView()->btnBack()->sendActionsForControlEvents(platform::TouchUpInside);
        if (reopen == Reopen::Message) {
            // A message opens the next title while the page still slides away.
            benchwait::idle(kMessageAfterBackMs);
            watcher.arm();
            auto *next = new PlayViewController;
            next->setModel(row->tiles()[2]->VideoInfo()->copy());
            watcher.onFrame = [&gaps] { reportAndExit(gaps); };
            g_sinceTap.start();
            gaps.start();
            platform::Timeline::mark("tap");
            stack->pushViewController(next, true);
            benchwait::idle(20000);
            return 4;
        }
        // The page slides away over the home first; the tap comes as soon as the home is there.
        if (!benchwait::waitUntil([&] { return stack->topViewController() != page && !stack->isTransitioning(); },
                                  5000))
            return 7;
        watcher.arm();
        tile = row->tiles()[2];
    }
    watcher.onFrame = [&gaps] { reportAndExit(gaps); };
    g_sinceTap.start();
    gaps.start();
    platform::Timeline::mark("tap");
    platform::testing::tap(tile);
    benchwait::idle(20000);
    if (auto *stack = home->navigationController())
        std::fprintf(stderr, "no frame; on top: %s\n", stack->topViewController()->metaObject()->className());
    return 4;
}

// ---- The parent ----

struct ChildRun
{
    double ms = -1;
    double longestGap = -1; // the main thread's longest gap from the tap to the frame
    bool preloadFinished = false;
};

ChildRun runChild(const QString &home, const QString &service, int tapAtMs, Reopen reopen = Reopen::No)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANTA_HOME"), home);
    env.insert(QStringLiteral("CORVANTA_SERVICE"), service);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    QStringList arguments {QStringLiteral("--child"), QString::number(tapAtMs)};
    if (reopen != Reopen::No)
        arguments << QString::number(int(reopen));
    process.start(QCoreApplication::applicationFilePath(), arguments);
    ChildRun run;
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        std::fprintf(stderr, "a child ended with %d: %s\n", process.exitCode(),
                     process.readAllStandardError().right(400).constData());
        process.kill();
        process.waitForFinished();
        return run;
    }
    const QStringList figures
        = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = figures.size() == 2;
    run.ms = ok ? figures[0].toDouble(&ok) : -1;
    if (ok)
        run.longestGap = figures[1].trimmed().toDouble(&ok);
    if (!ok)
        run.ms = -1;
    const QByteArray err = process.readAllStandardError();
    run.preloadFinished = err.contains("preload at tap: finished");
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
    const auto url
        = [&sources](int i) { return TextUtilities::judgeNSStringUrl(sources.value(i)).value_or(QString()); };
    *missing = url(0);
    *playing = url(1);
    return ms;
}

} // namespace

// The taps at one time after launch, each run against its peer; false when a run failed.
bool tapsAt(int tapAtMs, int runs, const QString &home, const QString &base, const QString &titleId,
            QNetworkAccessManager &net)
{
    Figures tap, gap, replies, missingFetch, plain, peer, ratio;
    int finishedAtTap = 0;
    for (int i = 0; i < runs; ++i) {
        ChildRun run;
        double r = 0, m = 0, p = 0;
        QString missing, playing;
        const auto measurePeer = [&] {
            r = chainedReplies(titleId, &missing, &playing);
            m = TitlePathPeer::fetch(net, missing);
            p = plainOpen(playing);
        };
        if (i % 2 == 0) {
            run = runChild(home, base, tapAtMs);
            measurePeer();
        } else {
            measurePeer();
            run = runChild(home, base, tapAtMs);
        }
        if (run.ms < 0 || p < 0)
            return false;
        finishedAtTap += run.preloadFinished ? 1 : 0;
        tap.values.push_back(run.ms);
        gap.values.push_back(run.longestGap);
        replies.values.push_back(r);
        missingFetch.values.push_back(m);
        plain.values.push_back(p);
        peer.values.push_back(r + m + p);
        ratio.values.push_back(run.ms / (r + m + p));
    }
    std::printf("== title %s, %d runs, the tap %d ms after launch (ms)\n", qPrintable(titleId), runs, tapAtMs);
    tap.print("tap on the tile to the first video frame");
    gap.print("main thread's longest gap, tap to frame");
    replies.print("guessLike then getVideoDetail (service client)");
    missingFetch.print("fetch of the missing first source");
    plain.print("plain libmpv open to the first frame");
    peer.print("peer: replies + missing source + plain open");
    ratio.print("ratio tap / peer, per run (aim: median <= 1.3, max <= 2)", 2);
    std::printf("ratio of the medians: %.2f\n", tap.at(0.5) / peer.at(0.5));
    std::printf("taps that found the player's preload finished: %d of %d\n", finishedAtTap, runs);
    std::fflush(stdout);
    return true;
}

// A title page left and the next title opened at once, after the player's preload has finished;
// false when a run failed.
bool quickReopens(Reopen how, int runs, const QString &home, const QString &base)
{
    Figures tap, gap;
    for (int i = 0; i < runs; ++i) {
        const ChildRun run = runChild(home, base, 2000, how);
        if (run.ms < 0)
            return false;
        tap.values.push_back(run.ms);
        gap.values.push_back(run.longestGap);
    }
    if (how == Reopen::Tap)
        std::printf("== quick reopen, %d runs: a title played, left, another tile tapped once the home is back (ms)\n",
                    runs);
    else
        std::printf("== quick reopen, %d runs: a title played, left, another title opened by a message %d ms after "
                    "back (ms)\n",
                    runs, kMessageAfterBackMs);
    tap.print("open of the next title to its first video frame");
    gap.print("main thread's longest gap, open to frame (aim < 100)");
    std::fflush(stdout);
    return true;
}

int main(int argc, char *argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, atoi(argv[2]), argc > 3 ? Reopen(atoi(argv[3])) : Reopen::No);

    int runs = 9;
    std::vector<int> tapTimes {500, 1000, 2000, 5000};
    bool reopenOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--idle" && i + 1 < argc)
            tapTimes = {std::max(0, atoi(argv[++i]))};
        else if (QByteArray(argv[i]) == "--reopen")
            reopenOnly = true;
        else
            runs = std::max(1, atoi(argv[i]));
    }
    // Nothing here is for the eye: the offscreen platform unless another is asked for (the
    // children inherit it), so that no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    if (playing.isEmpty() || plainOpen(playing) < 0 || runChild(archived.path(), base, tapTimes.front()).ms < 0) {
        std::fprintf(stderr, "the warm-up failed\n");
        return 1;
    }

    std::printf("load average at start: %s\n", qPrintable(benchwait::loadAverage()));
    if (!reopenOnly)
        for (const int tapAtMs : tapTimes)
            if (!tapsAt(tapAtMs, runs, archived.path(), base, titleId, net))
                return 1;
    for (const Reopen how : {Reopen::Tap, Reopen::Message})
        if (!quickReopens(how, runs, archived.path(), base))
            return 1;
    std::printf("load average at end: %s\n", qPrintable(benchwait::loadAverage()));
    return 0;
}

#include "tap_bench.moc"
