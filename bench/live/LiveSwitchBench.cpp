// A channel switch in the live player, from the pick in the side list to the new channel's first
// drawn frame, against a fresh open of the same HLS stream by the application's own player
// component (a new libmpv player set up on its own surface, address, prepare, start) in the same
// run; and that fresh open against its own peer, a plain libmpv client opening the same stream to
// its first frame drawn (from before mpv_create). All play the local service's looping HLS
// channels. The live player is paused while a fresh player opens, so they never share the
// processor; the order of the three rotates from one round to the next.
//
//   bench_live [--pairs N]        (rounds, default 20)

#include "bench/support/EventWait.h"
#include "bench/support/PlainMpvClient.h"

#include "live/LiveDecisions.h"
#include "live/LivePlayViewController.h"

#include "components/ads/Ads.h"
#include "components/player/MediaPlayer.h"
#include "components/player/MpvMediaPlayer.h"
#include "server/CatalogueServer.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using benchwait::idle;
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

class StartOnPrepared : public components::MediaPlayerDelegate
{
public:
    void didPrepared(components::MediaPlayer *player, const QVariant &) override { player->start(); }
};

// A fresh instance of the application's player: set up on its own surface, opened on `address`;
// ms to its first frame.
double freshOpen(const QString &address, QWidget *window)
{
    QWidget carrier(window);
    carrier.setGeometry(0, 0, 667, 375);
    carrier.show();
    StartOnPrepared delegate;
    components::MpvMediaPlayer player;
    player.setAudioOutput(QStringLiteral("null"));
    QElapsedTimer clock;
    clock.start();
    player.setBufferSize(components::MediaPlayer::defaultBufferSize);
    player.setupPlayer(&carrier, &delegate);
    bool drawn = false;
    QObject::connect(player.surface(), &components::VideoSurface::frameDrawn, [&] { drawn = true; });
    player.setDataSource(QUrl(address));
    player.prepareAsync();
    waitUntil([&] { return drawn; }, 15000);
    const double ms = drawn ? double(clock.nsecsElapsed()) / 1e6 : -1;
    player.reset();
    player.unSetupPlayer();
    return ms;
}

// The plain libmpv client opening `address` in a widget of the same size; ms to its first frame.
double plainOpen(const QString &address, QWidget *window)
{
    PlainMpvClient plain(window);
    plain.setGeometry(0, 0, 667, 375);
    plain.show();
    QElapsedTimer clock;
    clock.start();
    if (!plain.open(address, false))
        return -1;
    waitUntil([&] { return plain.frames > 0 || plain.failed; }, 15000);
    return plain.frames > 0 ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    int pairs = 20;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--pairs" && i + 1 < argc)
            pairs = std::max(1, atoi(argv[++i]));

    QTemporaryDir home;
    qputenv("CORVANTA_HOME", home.path().toUtf8());
    corvanta::server::CatalogueServer server;
    if (server.start(0) <= 0) {
        std::fprintf(stderr, "service: %s\n", server.lastError().c_str());
        return 1;
    }
    const QString base = QString::fromStdString(server.baseUrl());
    qputenv("CORVANTA_SERVICE", base.toUtf8());
    platform::Application app(argc, argv);
    auto *shared = dynamic_cast<components::MpvMediaPlayer *>(components::MediaPlayer::sharedInstance());
    if (!shared) {
        std::fprintf(stderr, "the libmpv player could not be loaded\n");
        return 1;
    }
    shared->setAudioOutput(QStringLiteral("null"));
    app.launch();
    auto *window = app.keyWindow();
    auto *root = new platform::ViewController;
    window->setRootViewController(new platform::NavigationController(root));
    idle(200);

    const Live::Entries channels {
        LiveChannelModel::initWithDict({{"Id", "11"}, {"Name", "星河综合"}, {"NowProgram", ""}}),
        LiveChannelModel::initWithDict({{"Id", "12"}, {"Name", "星河新闻"}, {"NowProgram", ""}})};
    auto *live = new LivePlayViewController;
    live->setChannel(*channels.at(0));
    live->setChannels(channels);
    QString requested;
    QObject::connect(live->session(), &LivePlaySession::playAddress, [&](const QString &a) { requested = a; });
    root->presentViewController(live, false);
    const auto frames = [shared] { return shared->surface() ? shared->surface()->frameCount() : 0; };
    if (!waitUntil([&] { return frames() > 0; }, 20000)) {
        std::fprintf(stderr, "the first channel never drew\n");
        return 1;
    }
    // The first interstitial would lie over everything for five seconds.
    idle(500);
    components::AdInterstitial::sharedInterstitial(components::adApplicationKey())->cancel();
    idle(1000);

    std::vector<double> switches, fresh, plains, ratios, freshToPlain;
    int row = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        row = 1 - row;
        const QString address = base + QStringLiteral("/TundraStage/live/%1/index.m3u8").arg(row == 0 ? 11 : 12);
        double switchMs = -1, freshMs = -1, plainMs = -1;
        const auto measureSwitch = [&] {
            bool drawn = false;
            requested.clear();
            QMetaObject::Connection connection;
            live->playView()->listClick(nullptr);
            QElapsedTimer clock;
            clock.start();
            live->channelList()->tapRow({0, row});
            // The first frame drawn once the new channel's address has been handed over.
            waitUntil([&] { return !requested.isEmpty(); }, 15000);
            connection
                = QObject::connect(shared->surface(), &components::VideoSurface::frameDrawn, [&] { drawn = true; });
            waitUntil([&] { return drawn; }, 15000);
            QObject::disconnect(connection);
            switchMs = drawn && requested == address ? double(clock.nsecsElapsed()) / 1e6 : -1;
            idle(700); // let it play, and the side list close
        };
        // A fresh open with the live player paused, so that they do not share the processor.
        const auto pausedForOpen = [&](double &ms, double (*open)(const QString &, QWidget *)) {
            shared->pause();
            idle(100);
            ms = open(address, window);
            idle(300); // a fresh player's teardown ends in the background
            shared->start();
            idle(500);
        };
        const std::function<void()> steps[3]
            = {measureSwitch, [&] { pausedForOpen(freshMs, freshOpen); }, [&] { pausedForOpen(plainMs, plainOpen); }};
        for (int k = 0; k < 3; ++k)
            steps[(pair + k) % 3]();
        if (switchMs < 0 || freshMs < 0 || plainMs < 0) {
            std::fprintf(stderr, "round %d: no frame (switch %.1f, fresh %.1f, plain %.1f)\n", pair, switchMs, freshMs,
                         plainMs);
            return 1;
        }
        switches.push_back(switchMs);
        fresh.push_back(freshMs);
        plains.push_back(plainMs);
        ratios.push_back(switchMs / freshMs);
        freshToPlain.push_back(freshMs / plainMs);
    }
    const Stats s = stats(switches), f = stats(fresh), p = stats(plains), r = stats(ratios), q = stats(freshToPlain);
    std::printf("%d rounds in rotating order, HLS from the local service (min / median / max, ms)\n", pairs);
    std::printf("  channel switch: pick to first frame   %8.1f %8.1f %8.1f\n", s.min, s.median, s.max);
    std::printf("  fresh player: open to first frame     %8.1f %8.1f %8.1f\n", f.min, f.median, f.max);
    std::printf("  plain libmpv: open to first frame     %8.1f %8.1f %8.1f\n", p.min, p.median, p.max);
    std::printf("  ratio switch / fresh, per round       %8.2f %8.2f %8.2f\n", r.min, r.median, r.max);
    std::printf("  ratio fresh / plain libmpv, per round %8.2f %8.2f %8.2f\n", q.min, q.median, q.max);
    std::printf("  median switch / median fresh %.2f, max switch / max fresh %.2f (aim <= 1.2)\n",
                f.median > 0 ? s.median / f.median : 0.0, f.max > 0 ? s.max / f.max : 0.0);
    live->playView()->backClick(nullptr);
    idle(500);
    return 0;
}
