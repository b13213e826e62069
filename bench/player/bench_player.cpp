// The media player component against a minimal client of libmpv's own API in the same process,
// on the same file, with the same software render path and the options that matter (demuxer
// cache size, hardware decoding off, null audio output). Both run on the application's normal
// event loop; nothing polls.
//
//   bench_player [file] [--pairs N] [--seconds S] [--cpu-pairs M] [--rotated-pairs R]
//
// 1. First frame (N pairs, default 31, the order rotating): from a player that does not
//    exist yet to its first video frame drawn into a 375 x 211 view: set-up, open, decode and
//    draw. Prints both times and their ratio component / libmpv (min / median / max), and the
//    same ratio for two runs of the libmpv client (the control: how far the machine's load alone
//    spreads a ratio of equal work), with the load average.
// 2. Playback CPU (M pairs, default 3, of S seconds, default 5, the order alternating): the
//    process's CPU time while the on-demand player view (375 x 211 in a 375 x 667 window, bound
//    to the title page's controls binder, which ticks the time labels and the seek bar) plays in
//    steady playback (its bars hidden, as the binder hides them), against the minimal client
//    drawing into a view of the same size in a same-sized window. Also the main thread's CPU per
//    frame shown, for both.
// 3. Rotated first frame (R pairs, default 15, the order alternating): the component's first
//    frame of the bundled sample stored with a quarter-turn display matrix (the picture is
//    turned upright on the way) against the same sample unrotated. Prints both times and their
//    ratio rotated / unrotated (min / median / max; aim: median at most 1.2).

#include "bench/support/EventWait.h"
#include "bench/support/PlainMpvClient.h"
#include "bench/support/Spread.h"

#include "components/player/MediaPlayer.h"
#include "playback/KVRPlayVideoView.h"
#include "playback/TitleControlsBinder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using benchwait::percentile;
using benchwait::Spread;
using benchwait::spread;

double cpuSeconds(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs the event loop until `finished` is emitted by `sender` or `timeoutMs` pass.
template <typename Sender, typename Signal> bool waitFor(const Sender *sender, Signal finished, int timeoutMs)
{
    QEventLoop loop;
    bool done = false;
    QObject::connect(sender, finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done;
}

// Where a first frame's time went: set-up done, file loaded, frame drawn (ms from the start).
struct Steps
{
    double setUp = 0, loaded = 0, drawn = -1;
};

class Delegate : public components::MediaPlayerDelegate
{
public:
    bool prepared = false;
    bool failed = false;
    QElapsedTimer *clock = nullptr;
    double preparedMs = 0;
    void didPrepared(components::MediaPlayer *, const QVariant &) override
    {
        prepared = true;
        if (clock)
            preparedMs = double(clock->nsecsElapsed()) / 1e6;
    }
    void error(components::MediaPlayer *, const QVariant &) override { failed = true; }
};

// Counts the frames the component's video surface reports (its frameDrawn() signal; the
// surface is the carrier's child that has one).
class FrameCounter : public QObject
{
    Q_OBJECT
public:
    quint64 frames = 0;
    bool attach(QWidget *carrier)
    {
        for (QWidget *child : carrier->findChildren<QWidget *>())
            if (child->metaObject()->indexOfSignal("frameDrawn()") >= 0)
                return connect(child, SIGNAL(frameDrawn()), this, SLOT(count()));
        return false;
    }
public slots:
    void count()
    {
        ++frames;
        emit counted();
    }
signals:
    void counted();
};

Steps componentFirstFrame(const QString &file)
{
    QWidget carrier;
    carrier.resize(375, 211);
    carrier.show();
    Delegate delegate;
    FrameCounter counter;
    QElapsedTimer clock;
    delegate.clock = &clock;
    clock.start();
    Steps steps;
    components::MediaPlayer *player = components::MediaPlayer::sharedInstance();
    if (!player->setupPlayer(&carrier, &delegate) || !counter.attach(&carrier))
        return steps;
    steps.setUp = double(clock.nsecsElapsed()) / 1e6;
    player->setDataSource(QUrl::fromLocalFile(file));
    player->prepareAsync();
    const bool drawn = waitFor(&counter, &FrameCounter::counted, 10000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // The prepared notice may come just after the first picture is shown.
    if (drawn)
        benchwait::waitUntil([&] { return delegate.prepared || delegate.failed; }, 10000);
    player->reset();
    player->unSetupPlayer();
    steps.loaded = delegate.preparedMs;
    steps.drawn = drawn && delegate.prepared && !delegate.failed ? ms : -1;
    if (steps.drawn < 0)
        std::fprintf(stderr, "no first frame from %s: %s, %s, %s after %.0f ms\n", qPrintable(file),
                     delegate.prepared ? "prepared" : "not prepared", delegate.failed ? "failed" : "no error",
                     drawn ? "drawn" : "not drawn", ms);
    return steps;
}

Steps libmpvFirstFrame(const QString &file)
{
    PlainMpvClient client;
    client.resize(375, 211);
    client.show();
    QElapsedTimer clock;
    client.clock = &clock;
    clock.start();
    Steps steps;
    if (!client.open(file, true))
        return steps;
    const bool drawn = waitFor(&client, &PlainMpvClient::frameDrawn, 10000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    client.close();
    steps.setUp = client.setUpMs;
    steps.loaded = client.loadedMs;
    steps.drawn = drawn && !client.failed ? ms : -1;
    return steps;
}

// Runs the event loop for a moment between two runs, so that what a run left to finish in the
// background (the component stops libmpv on a thread of its own) is done before the next starts.
void settle()
{
    QEventLoop loop;
    QTimer::singleShot(150, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Playback
{
    double cpu = -1; // the process's
    double mainCpu = -1; // the main thread's
    quint64 frames = 0;
    double mainMsPerFrame() const { return frames ? mainCpu * 1000 / double(frames) : -1; }
};

// Runs the event loop for `seconds` (called on the main thread); the CPU seconds spent meanwhile.
Playback cpuWhile(int seconds)
{
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), main = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    Playback spent;
    spent.cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process;
    spent.mainCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main;
    return spent;
}

Playback componentPlayback(const QString &file, int seconds)
{
    QWidget window;
    window.resize(375, 667);
    auto *view = new KVRPlayVideoView(QRectF(0, 0, 375, 211), &window);
    window.show();
    QEventLoop preparing;
    bool prepared = false;
    QObject::connect(view, &KVRPlayVideoView::prepared, &preparing, [&] {
        prepared = true;
        preparing.quit();
    });
    QObject::connect(view, &KVRPlayVideoView::failed, &preparing, &QEventLoop::quit);
    view->setDataUrl(QUrl::fromLocalFile(file).toString());
    QTimer::singleShot(10000, &preparing, &QEventLoop::quit);
    preparing.exec();
    Playback result;
    components::MediaPlayer *player = components::MediaPlayer::sharedInstance();
    FrameCounter counter;
    if (prepared && player->carrierView() && counter.attach(player->carrierView())) {
        view->stopLoadingPrompt();
        TitleControlsBinder controls;
        controls.bind(view);
        controls.startTicking(player->getDuration());
        view->operationView()->setHidden(true);
        view->backAndShare()->setHidden(true);
        player->start();
        benchwait::waitUntil([&] { return counter.frames >= 2; }, 5000); // playing steadily
        const quint64 before = counter.frames;
        result = cpuWhile(seconds);
        result.frames = counter.frames - before;
    }
    view->setRelease();
    delete view;
    return result;
}

Playback libmpvPlayback(const QString &file, int seconds)
{
    QWidget window;
    window.resize(375, 667);
    auto *client = new PlainMpvClient(&window);
    client->setGeometry(0, 0, 375, 211);
    window.show();
    Playback result;
    if (client->open(file, true) && waitFor(client, &PlainMpvClient::frameDrawn, 10000)) {
        client->setPaused(false);
        benchwait::waitUntil([&] { return client->frames >= 2; }, 5000); // playing steadily
        const quint64 before = client->frames;
        result = cpuWhile(seconds);
        result.frames = client->frames - before;
    }
    client->close();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString file = QStringLiteral(BENCH_PLAYER_SAMPLE);
    int pairs = 31;
    int seconds = 5;
    int cpuPairs = 3;
    int rotatedPairs = 15;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pairs") && i + 1 < args.size())
            pairs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--cpu-pairs") && i + 1 < args.size())
            cpuPairs = std::max(0, args[++i].toInt());
        else if (args[i] == QLatin1String("--rotated-pairs") && i + 1 < args.size())
            rotatedPairs = std::max(0, args[++i].toInt());
        else
            file = args[i];
    }
    components::MediaPlayer *player = components::MediaPlayer::sharedInstance();
    player->setAudioOutput(QStringLiteral("null"));
    player->setBufferSize(components::MediaPlayer::defaultBufferSize);

    // --- first frame ---------------------------------------------------------------------
    // One of each first, unmeasured, so that both start with the file and libraries warm.
    if (componentFirstFrame(file).drawn < 0 || libmpvFirstFrame(file).drawn < 0) {
        std::fprintf(stderr, "no first frame from %s\n", qPrintable(file));
        return 1;
    }
    // Each pair also runs the libmpv client a second time: the ratio of its two runs is the
    // spread that the machine alone puts on a ratio of equal work (the control).
    const QString loadBefore = benchwait::loadAverage();
    std::vector<double> ours, peer, ratio, control, ourSetUp, peerSetUp, ourLoaded, peerLoaded;
    for (int pair = 0; pair < pairs; ++pair) {
        Steps a, b, c;
        // The three runs of a pair in each of the six orders in turn.
        static const char *orders[] = {"abc", "bca", "cab", "acb", "bac", "cba"};
        for (const char *step = orders[pair % 6]; *step; ++step) {
            if (*step == 'a')
                a = componentFirstFrame(file);
            else if (*step == 'b')
                b = libmpvFirstFrame(file);
            else
                c = libmpvFirstFrame(file);
            settle();
        }
        if (a.drawn < 0 || b.drawn < 0 || c.drawn < 0) {
            std::fprintf(stderr, "a run drew no first frame\n");
            return 1;
        }
        ours.push_back(a.drawn);
        peer.push_back(b.drawn);
        ratio.push_back(a.drawn / b.drawn);
        control.push_back(c.drawn / b.drawn);
        ourSetUp.push_back(a.setUp);
        peerSetUp.push_back(b.setUp);
        ourLoaded.push_back(a.loaded);
        peerLoaded.push_back(b.loaded);
    }
    const Spread o = spread(ours), p = spread(peer), r = spread(ratio), k = spread(control);
    std::printf("first frame, %d pairs (min / median / max):\n", pairs);
    std::printf("  component %.1f / %.1f / %.1f ms   libmpv client %.1f / %.1f / %.1f ms\n", o.min, o.median, o.max,
                p.min, p.median, p.max);
    std::printf("  ratio component / libmpv  %.2f / %.2f / %.2f, 90th percentile %.2f  (aim: median at most 1.10, "
                "max at most 1.30)\n",
                r.min, r.median, r.max, percentile(ratio, 0.9));
    std::printf("  control libmpv / libmpv   %.2f / %.2f / %.2f, 90th percentile %.2f  (the same work twice)\n", k.min,
                k.median, k.max, percentile(control, 0.9));
    std::printf("  medians: set-up done %.1f / %.1f ms, file loaded %.1f / %.1f ms (component / libmpv)\n",
                spread(ourSetUp).median, spread(peerSetUp).median, spread(ourLoaded).median, spread(peerLoaded).median);
    std::printf("  load average before %s  load average after  %s\n", qPrintable(loadBefore),
                qPrintable(benchwait::loadAverage()));

    // --- playback CPU --------------------------------------------------------------------
    std::vector<double> cpuRatio, ourMain, peerMain;
    const QString cpuLoadBefore = benchwait::loadAverage();
    for (int pair = 0; pair < cpuPairs; ++pair) {
        Playback a, b;
        if (pair % 2 == 0) {
            a = componentPlayback(file, seconds);
            settle();
            b = libmpvPlayback(file, seconds);
        } else {
            b = libmpvPlayback(file, seconds);
            settle();
            a = componentPlayback(file, seconds);
        }
        settle();
        if (a.cpu < 0 || b.cpu < 0 || !a.frames || !b.frames) {
            std::fprintf(stderr, "playback did not start\n");
            return 1;
        }
        const double ratio = a.cpu / b.cpu;
        std::printf("playback CPU for %d s, bars hidden: view %.2f s (%llu frames shown, main thread %.2f ms a frame), "
                    "libmpv client %.2f s (%llu frames, main thread %.2f ms a frame), ratio %.2f\n",
                    seconds, a.cpu, static_cast<unsigned long long>(a.frames), a.mainMsPerFrame(), b.cpu,
                    static_cast<unsigned long long>(b.frames), b.mainMsPerFrame(), ratio);
        cpuRatio.push_back(ratio);
        ourMain.push_back(a.mainMsPerFrame());
        peerMain.push_back(b.mainMsPerFrame());
    }
    if (!cpuRatio.empty()) {
        const Spread c = spread(cpuRatio), m = spread(ourMain), n = spread(peerMain);
        std::printf("playback CPU ratio view / libmpv (min / median / max): %.2f / %.2f / %.2f  (aim: at "
                    "most 1.05)\n",
                    c.min, c.median, c.max);
        std::printf("  main thread per frame: view %.2f / %.2f / %.2f ms, libmpv client %.2f / %.2f / %.2f ms\n", m.min,
                    m.median, m.max, n.min, n.median, n.max);
        std::printf("  load average before %s  load average after  %s\n", qPrintable(cpuLoadBefore),
                    qPrintable(benchwait::loadAverage()));
    }

    // --- rotated first frame -------------------------------------------------------------
    if (rotatedPairs > 0) {
        const QString rotatedFile = QStringLiteral(BENCH_PLAYER_ROTATED_SAMPLE);
        if (componentFirstFrame(rotatedFile).drawn < 0) {
            std::fprintf(stderr, "no first frame from %s\n", qPrintable(rotatedFile));
            return 1;
        }
        std::vector<double> rotated, upright, rotatedRatio;
        for (int pair = 0; pair < rotatedPairs; ++pair) {
            Steps turned, plain;
            if (pair % 2 == 0) {
                turned = componentFirstFrame(rotatedFile);
                settle();
                plain = componentFirstFrame(QStringLiteral(BENCH_PLAYER_SAMPLE));
            } else {
                plain = componentFirstFrame(QStringLiteral(BENCH_PLAYER_SAMPLE));
                settle();
                turned = componentFirstFrame(rotatedFile);
            }
            settle();
            if (turned.drawn < 0 || plain.drawn < 0) {
                std::fprintf(stderr, "a rotated-pair run drew no first frame\n");
                return 1;
            }
            rotated.push_back(turned.drawn);
            upright.push_back(plain.drawn);
            rotatedRatio.push_back(turned.drawn / plain.drawn);
        }
        const Spread t = spread(rotated), u = spread(upright), q = spread(rotatedRatio);
        std::printf("rotated first frame, %d pairs (min / median / max):\n", rotatedPairs);
        std::printf("  rotated %.1f / %.1f / %.1f ms   unrotated %.1f / %.1f / %.1f ms\n", t.min, t.median, t.max,
                    u.min, u.median, u.max);
        std::printf("  ratio rotated / unrotated  %.2f / %.2f / %.2f  (aim: median at most 1.20)\n", q.min, q.median,
                    q.max);
    }
    return 0;
}

#include "bench_player.moc"
