// Opening a title page against the local catalogue service, from the push of the page to the
// first video frame drawn, against a floor measured in the same run: the page's two chained
// requests (guessLike, then getVideoDetail) made directly one after the other, plus the
// player's own prepare-to-first-frame on the same address. Also the longest main-thread stall
// while the page is left with the back button (the history record is written then).
//
//   bench_titlepage [--runs N] [--title ID]
//   bench_titlepage --show [--landscape] [--title ID]   keeps the page open in a window
//
// Each repetition uses a fresh container, so the page never resumes from an earlier record.

#include "bench/support/EventWait.h"

#include "components/player/MediaPlayer.h"
#include "components/player/MpvMediaPlayer.h"
#include "playback/HistoryWriter.h"
#include "playback/PlayViewController.h"
#include "server/CatalogueServer.h"
#include "service/KVRNetInterface.h"
#include "service/TextUtilities.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using benchwait::waitUntil;

struct Stats
{
    double min, median, max;
};
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {0, 0, 0};
    return {v.front(), v[v.size() / 2], v.back()};
}

std::shared_ptr<KVRVideoInfoModel> titleModel(const QString &id)
{
    auto model = std::make_shared<KVRVideoInfoModel>();
    model->setDataVideo(QJsonObject {{"Id", id},
                                     {"Name", "长河往事"},
                                     {"ThirdType", "0"},
                                     {"Picture", "/upload/poster/p01.jpg"},
                                     {"VideoType", QJsonObject {{"Id", "201"}, {"Name", "古装"}}}});
    return model;
}

// A stretch of the main thread's time: wall clock, and from the scheduler its time on a CPU and
// its time runnable but waiting for one (ms).
struct Gap
{
    double wall = 0, run = 0, queued = 0;

    double blocked() const { return std::max(0.0, wall - run - queued); }
    Gap operator-(const Gap &o) const { return {wall - o.wall, run - o.run, queued - o.queued}; }

    static Gap now()
    {
        static QElapsedTimer clock = [] {
            QElapsedTimer c;
            c.start();
            return c;
        }();
        Gap g;
        g.wall = double(clock.nsecsElapsed()) / 1e6;
        // Read on the main thread: these are its own figures. The time on a CPU comes from the
        // thread's clock (the scheduler's figure lags by up to a tick).
        timespec cpu {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        g.run = double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
        static const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        char text[128] = {};
        if (fd >= 0 && ::pread(fd, text, sizeof text - 1, 0) > 0) {
            unsigned long long run = 0, queued = 0;
            if (std::sscanf(text, "%llu %llu", &run, &queued) == 2)
                g.queued = double(queued) / 1e6;
        }
        return g;
    }
};

class FrameDelegate : public components::MediaPlayerDelegate
{
public:
    bool prepared = false;
    void didPrepared(components::MediaPlayer *player, const QVariant &) override
    {
        prepared = true;
        player->start();
    }
};

} // namespace

int main(int argc, char **argv)
{
    int runs = 7;
    bool show = false, landscape = false;
    QString titleId = QStringLiteral("1004");
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
        else if (a == "--title" && i + 1 < argc)
            titleId = QString::fromUtf8(argv[++i]);
        else if (a == "--show")
            show = true;
        else if (a == "--landscape")
            landscape = true;
    }
    QTemporaryDir home;
    qputenv("CORVANTA_HOME", home.path().toUtf8());
    corvanta::server::CatalogueServer server;
    if (server.start(0) <= 0) {
        std::fprintf(stderr, "service: %s\n", server.lastError().c_str());
        return 1;
    }
    qputenv("CORVANTA_SERVICE", QByteArray::fromStdString(server.baseUrl()));
    platform::Application app(argc, argv);
    components::MediaPlayer::sharedInstance()->setAudioOutput(QStringLiteral("null"));
    app.launch();
    auto *window = app.keyWindow();
    auto *root = new platform::ViewController;
    auto *navigation = new platform::NavigationController(root);
    window->setRootViewController(navigation);
    benchwait::idle(200);

    if (show) {
        auto *page = new PlayViewController;
        page->setModel(titleModel(titleId));
        navigation->pushViewController(page, false);
        if (landscape)
            QTimer::singleShot(2500,
                               [window] { window->forceRotateTo(platform::InterfaceOrientation::LandscapeRight); });
        return app.exec();
    }

    std::vector<double> page, floor, stalls, stallWork, stallQueued, stallBlocked, stallLessQueue, requestsOnly,
        playerOnly;
    auto *client = KVRNetInterface::startInterface();
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir runHome;
        qputenv("CORVANTA_HOME", runHome.path().toUtf8());

        // The floor: the two chained requests, then the player on the same address.
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        QString address;
        client->getGuessLikeWithUid(QString(), QString(), "1", [&](bool, const QJsonObject &, auto) {
            client->getVideoDetailWithUid(QString(), titleId, "0", "1", [&](bool, const QJsonObject &reply, auto) {
                const QJsonArray list = reply.value("Data").toObject().value("VideoDetailList").toArray();
                const QJsonArray urls = list.at(0).toObject().value("Urls").toArray();
                address = TextUtilities::judgeNSStringUrl(urls.at(0).toObject().value("Url").toString())
                              .value_or(QString());
                done = true;
            });
        });
        waitUntil([&] { return done; }, 15000);
        const double requestsMs = double(clock.nsecsElapsed()) / 1e6;
        QWidget carrier;
        carrier.resize(375, 267);
        carrier.show();
        FrameDelegate delegate;
        auto *player = components::MediaPlayer::sharedInstance();
        player->setupPlayer(&carrier, &delegate);
        QElapsedTimer playerClock;
        playerClock.start();
        player->setDataSource(QUrl(address));
        player->prepareAsync();
        auto *mpv = dynamic_cast<components::MpvMediaPlayer *>(player);
        waitUntil([&] { return mpv && mpv->surface() && mpv->surface()->frameCount() > 0; }, 15000);
        const double playerMs = double(playerClock.nsecsElapsed()) / 1e6;
        player->reset();
        player->unSetupPlayer();
        // The player stops libmpv in the background: let that end before the page opens.
        benchwait::idle(150);
        requestsOnly.push_back(requestsMs);
        playerOnly.push_back(playerMs);
        floor.push_back(requestsMs + playerMs);

        // The page.
        clock.restart();
        auto *screen = new PlayViewController;
        screen->setModel(titleModel(titleId));
        navigation->pushViewController(screen, false);
        QPointer<PlayViewController> guard(screen);
        waitUntil(
            [&] {
                auto *media = dynamic_cast<components::MpvMediaPlayer *>(
                    guard && guard->playView() ? guard->playView()->myMedia() : nullptr);
                return media && media->surface() && media->surface()->frameCount() > 0;
            },
            20000);
        page.push_back(double(clock.nsecsElapsed()) / 1e6);
        benchwait::idle(400); // let it play a little, so that back writes a record

        // Back: the longest gap between two turns of the event loop while the page goes, split
        // by the scheduler into the main thread's own work, its wait for a CPU (other load on
        // the machine) and the rest, when it was blocked (waiting on a lock, a file, a thread).
        Gap longest, last = Gap::now();
        const auto turn = [&] {
            const Gap now = Gap::now();
            const Gap gap = now - last;
            if (gap.wall > longest.wall)
                longest = gap;
            last = now;
        };
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, turn);
        ticker.start();
        last = Gap::now();
        guard->playView()->btnBack()->sendActionsForControlEvents(platform::TouchUpInside);
        turn();
        waitUntil([&] { return guard.isNull() && HistoryWriter::shared().isIdle(); }, 5000);
        benchwait::idle(100);
        ticker.stop();
        stalls.push_back(longest.wall);
        stallWork.push_back(longest.run);
        stallQueued.push_back(longest.queued);
        stallBlocked.push_back(longest.blocked());
        stallLessQueue.push_back(longest.wall - longest.queued);
    }
    const Stats p = stats(page), f = stats(floor), s = stats(stalls), r = stats(requestsOnly), m = stats(playerOnly);
    std::printf("title %s, %d runs (min / median / max, ms)\n", qPrintable(titleId), runs);
    std::printf("  push to first frame      %8.1f %8.1f %8.1f\n", p.min, p.median, p.max);
    std::printf("  floor                    %8.1f %8.1f %8.1f\n", f.min, f.median, f.max);
    std::printf("    guessLike + detail     %8.1f %8.1f %8.1f\n", r.min, r.median, r.max);
    std::printf("    player to first frame  %8.1f %8.1f %8.1f\n", m.min, m.median, m.max);
    std::printf("  ratio page / floor (median) %.2f (aim 1.3)\n", f.median > 0 ? p.median / f.median : 0.0);
    std::printf("  longest main-thread stall during back %8.1f %8.1f %8.1f (aim < 16)\n", s.min, s.median, s.max);
    const Stats w = stats(stallWork), q = stats(stallQueued), b = stats(stallBlocked), l = stats(stallLessQueue);
    std::printf("    of which main thread working        %8.1f %8.1f %8.1f\n", w.min, w.median, w.max);
    std::printf("    of which waiting for a CPU (load)   %8.1f %8.1f %8.1f\n", q.min, q.median, q.max);
    std::printf("    of which blocked                    %8.1f %8.1f %8.1f\n", b.min, b.median, b.max);
    std::printf("  longest stall less the wait for a CPU %8.1f %8.1f %8.1f (aim < 16)\n", l.min, l.median, l.max);
    std::printf("  load average %s\n", qPrintable(benchwait::loadAverage()));
    return 0;
}
