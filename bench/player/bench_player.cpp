// Start-up and playback cost of the media player component, measured against the mpv
// command-line player on the same file in the same run.
//
//   bench_player [file] [--runs N] [--seconds S]
//
// 1. First frame: from prepareAsync() to the first video frame drawn into the carrier view,
//    against the wall time of `mpv --vo=null --ao=null --frames=1 file` (a whole process
//    start, so the peer pays its own set-up too; the set-up of ours is printed beside it).
// 2. CPU time of S seconds of playback in the on-demand player view (375 x 211, its controls
//    shown), against the CPU time of `mpv --vo=null --ao=null --length=S file` (which decodes
//    but draws nothing).

#include "components/player/MediaPlayer.h"
#include "components/player/MpvMediaPlayer.h"
#include "playback/KVRplayVideoView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class Delegate : public components::MediaPlayerDelegate
{
public:
    bool prepared = false;
    bool failed = false;
    bool complete = false;
    void didPrepared(components::MediaPlayer *, const QVariant &) override { prepared = true; }
    void error(components::MediaPlayer *, const QVariant &) override { failed = true; }
    void playbackComplete(components::MediaPlayer *, const QVariant &) override { complete = true; }
};

// Runs the event loop until done() or timeoutMs have passed.
template <typename F> bool spin(F done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double runMpv(const QStringList &args)
{
    QElapsedTimer clock;
    clock.start();
    QProcess mpv;
    mpv.start(QStringLiteral("mpv"), args);
    mpv.waitForFinished(60000);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString file = QStringLiteral(BENCH_PLAYER_SAMPLE);
    int runs = 10;
    int seconds = 10;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = args[++i].toInt();
        else
            file = args[i];
    }

    QWidget carrier;
    carrier.resize(375, 211);
    carrier.show();
    auto *player = dynamic_cast<components::MpvMediaPlayer *>(components::MediaPlayer::sharedInstance());
    player->setAudioOutput(QStringLiteral("null"));
    player->setBufferSize(components::MediaPlayer::defaultBufferSize);

    // --- first frame -------------------------------------------------------------------
    std::vector<double> setupMs, firstFrameMs, mpvMs;
    for (int run = 0; run < runs; ++run) {
        Delegate delegate;
        QElapsedTimer clock;
        clock.start();
        if (!player->setupPlayer(&carrier, &delegate)) {
            std::fprintf(stderr, "player set-up failed\n");
            return 1;
        }
        setupMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        components::VideoSurface *surface = player->surface();
        clock.restart();
        player->setDataSource(QUrl::fromLocalFile(file));
        player->prepareAsync();
        if (!spin([&] { return surface->frameCount() > 0 || delegate.failed; }, 10000) || delegate.failed) {
            std::fprintf(stderr, "no first frame\n");
            return 1;
        }
        firstFrameMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        player->reset();
        player->unSetupPlayer();

        mpvMs.push_back(runMpv({"--no-config", "--vo=null", "--ao=null", "--frames=1", file}));
    }
    const double ours = median(firstFrameMs);
    const double peer = median(mpvMs);
    std::printf("first frame (median of %d): component %.1f ms (+ set-up %.1f ms), mpv command line %.1f ms\n", runs,
                ours, median(setupMs), peer);
    std::printf("first frame ratio component/mpv: %.2f (aim: at most 1.20); with set-up: %.2f\n", ours / peer,
                (ours + median(setupMs)) / peer);

    // --- CPU of playback in the view ---------------------------------------------------------
    QWidget window;
    window.resize(375, 667);
    auto *view = new KVRplayVideoView(QRectF(0, 0, 375, 211), &window);
    window.show();
    bool prepared = false, failed = false, complete = false;
    KVRplayVideoViewDelegate delegate;
    delegate.KVRplayVideoViewWithmediaPlayerdidPrepared
        = [&](KVRplayVideoView *, components::MediaPlayer *, const QVariant &) { prepared = true; };
    delegate.KVRplayVideoViewWithmediaPlayererror
        = [&](KVRplayVideoView *, components::MediaPlayer *, const QVariant &) { failed = true; };
    delegate.KVRplayVideoViewWithmediaPlayerplaybackComplete
        = [&](KVRplayVideoView *, components::MediaPlayer *, const QVariant &) { complete = true; };
    view->setDelegate(&delegate);
    view->setDataUrl(QUrl::fromLocalFile(file).toString());
    if (!spin([&] { return prepared || failed; }, 10000) || failed) {
        std::fprintf(stderr, "preparation failed\n");
        return 1;
    }
    view->stopLoadingPrompt();
    const quint64 framesBefore = player->surface()->frameCount();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    player->start();
    spin([&] { return wall.elapsed() >= seconds * 1000 || complete; }, seconds * 1000 + 2000);
    const double ourCpu = processCpuSeconds() - cpuBefore;
    const double played = double(wall.elapsed()) / 1000.0;
    const quint64 frames = player->surface()->frameCount() - framesBefore;
    view->setRelease();
    delete view;

    const double childBefore = childrenCpuSeconds();
    runMpv({"--no-config", "--vo=null", "--ao=null", QStringLiteral("--length=%1").arg(seconds), file});
    const double peerCpu = childrenCpuSeconds() - childBefore;
    std::printf("playback CPU for %.1f s (%llu frames drawn in the 375x211 player view): view %.2f s, "
                "mpv --vo=null %.2f s, ratio %.2f\n",
                played, static_cast<unsigned long long>(frames), ourCpu, peerCpu, peerCpu > 0 ? ourCpu / peerCpu : 0.0);
    return 0;
}
