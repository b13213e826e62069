// Tap-to-frame benchmark. Each run starts the application afresh (the same application object
// and tab shell as corvanta, against the local service, on a container whose home is already
// archived), waits until the home shows its five replies, then taps the first tile of the first
// row with a real touch at a set time after launch and times until the title page's player has
// drawn its first video frame. That title's first source names a missing file, as on the home, so
// the page falls back to its next source. The benchmark does not load the player itself: the
// application does whatever it does. The taps come 0.5, 1, 2 and 5 s after launch (or when the
// home has filled, if that is later), so that some find the player's preload under way and some
// find it finished.
//
// The peer, in the same run: the replies on that path's critical chain made by the service
// client one after the other (guessLike, then getVideoDetail; the favourite check goes out
// beside them), the failing fetch of the missing file, and a plain libmpv client opening the
// address that plays, in a fresh process of its own, to its first frame drawn. Tap and peer
// alternate which goes first.
//
//   corvanta-tap-bench [runs] [--idle ms]
//
// runs per tap time (default 9); --idle keeps one tap time, in milliseconds after launch. Prints
// min / median / max of each and of the ratio per run, and says how many taps found the player's
// preload finished.

#include "bench/support/EventWait.h"
#include "bench/support/LaunchedApplication.h"
#include "bench/support/TitlePathPeer.h"

#include "catalogue/KVRRecommendTableCell.h"
#include "catalogue/RecommendViewController.h"
#include "server/CatalogueServer.h"
#include "service/AppSettings.h"
#include "service/KVRNetInterface.h"
#include "service/TextUtilities.h"
#include "shell/KVRViewMovie.h"

#include "components/player/MediaPlayer.h"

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

int child(int argc, char **argv, int tapAtMs)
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
                return row && !row->tiles().isEmpty() && row->tiles().first();
            },
            20000))
        return 3;
    // The user looks at the home until the tap's time.
    benchwait::idle(int(std::max<qint64>(0, tapAtMs - sinceLaunch.elapsed())));
    std::fprintf(stderr, "preload at tap: %s\n", components::MediaPlayer::preloadFinished() ? "finished" : "under way");

    FirstVideoFrame watcher;
    qApp->installEventFilter(&watcher);
    g_sinceTap.start();
    platform::Timeline::mark("tap");
    platform::testing::tap(row->tiles().first());
    benchwait::idle(20000);
    return 4;
}

// ---- The parent ----

struct ChildRun
{
    double ms = -1;
    bool preloadFinished = false;
};

ChildRun runChild(const QString &home, const QString &service, int tapAtMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANTA_HOME"), home);
    env.insert(QStringLiteral("CORVANTA_SERVICE"), service);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::number(tapAtMs)});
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
    Figures tap, replies, missingFetch, plain, peer, ratio;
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
        replies.values.push_back(r);
        missingFetch.values.push_back(m);
        plain.values.push_back(p);
        peer.values.push_back(r + m + p);
        ratio.values.push_back(run.ms / (r + m + p));
    }
    std::printf("== title %s, %d runs, the tap %d ms after launch (ms)\n", qPrintable(titleId), runs, tapAtMs);
    tap.print("tap on the tile to the first video frame");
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

int main(int argc, char *argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, atoi(argv[2]));

    int runs = 9;
    std::vector<int> tapTimes {500, 1000, 2000, 5000};
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--idle" && i + 1 < argc)
            tapTimes = {std::max(0, atoi(argv[++i]))};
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
    for (const int tapAtMs : tapTimes)
        if (!tapsAt(tapAtMs, runs, archived.path(), base, titleId, net))
            return 1;
    std::printf("load average at end: %s\n", qPrintable(benchwait::loadAverage()));
    return 0;
}

#include "tap_bench.moc"
