// A long evening in one process: the application object with its tabs, the local catalogue
// service on loopback and the real player. Titles are opened from the home's tiles one after
// another (1,000 unless --titles says otherwise), each played to its first drawn frame and left
// with the back button; then the home is scrolled to its end and back, and a title grid of 1,000
// titles likewise. Reports the resident memory after the home filled, after 10, after 100 and
// after all the titles, the growth per title from the 100th on, and the memory after the scrolls;
// with --repetitions N the whole evening runs N times in fresh processes (the program runs itself)
// and min/median/max are given. The peer is the same process earlier in the evening: the figure
// that matters is the ratio of the memory after all the titles to that after 100 (aim: at most
// 1.05). Every title played, so an opening that shows "视频无法播放" is counted and named.
//
// Then, once the memory is measured, tap to frame (--tap-pairs pairs, default 10): a tile tapped
// (the title's history removed first, so that it starts at its first episode from the start; a
// title whose source goes through the address resolver's further requests is passed over) to
// the title's first drawn frame, against its peer measured right after it: the page's chained
// replies made by the service client (guessLike, then getVideoDetail), a fetch of each source the
// page passed over because it failed, and a plain libmpv client in this process opening the
// source that played, from before mpv_create to its first frame drawn. Prints min / median / max
// of each and of the ratio per pair (aim: at most 1.3).
//
//   QT_QPA_PLATFORM=offscreen bench_session [--titles 1000] [--repetitions 3] [--tap-pairs 10]
//
// With --reopen N it does none of that: the title of the first home tile is opened, played for
// about 4.5 seconds and left, N times, as a user who keeps coming back to it would; each round
// resumes where the last one left. Prints each round that showed "视频无法播放" or drew nothing,
// the episode and position every round ended at, and the resident memory every 10 rounds.
//
//   QT_QPA_PLATFORM=offscreen bench_session --reopen 100

#include "bench/support/EventWait.h"
#include "bench/support/PlainMpvClient.h"
#include "bench/support/TitlePathPeer.h"

#include "app/AppDelegate.h"
#include "app/MainTabBarController.h"
#include "app/MallocArenas.h"
#include "catalogue/KVRRecommendTableCell.h"
#include "catalogue/RecommendViewController.h"
#include "catalogue/TitleGrid.h"
#include "playback/HistoryWriter.h"
#include "playback/KVRPlayVideoView.h"
#include "playback/PlayViewController.h"
#include "shell/KVRViewMovie.h"

#include "components/ads/Ads.h"
#include "components/player/MediaPlayer.h"
#include "components/player/MpvMediaPlayer.h"
#include "platform/foundation/Timeline.h"
#include "platform/lists/CollectionView.h"
#include "platform/lists/TableView.h"
#include "platform/overlays/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestSupport.h"
#include "server/CatalogueServer.h"
#include "service/AppSettings.h"
#include "service/KVRNetInterface.h"
#include "service/TextUtilities.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

double residentMiB()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

using benchwait::waitUntil;

void settle(int ms)
{
    benchwait::idle(ms);
}

// The service requests sent while a tap is timed, by method (the timeline's "sent" marks).
std::mutex g_sentLock;
QList<QByteArray> g_sent;

void noteSent(QByteArrayView event, QByteArrayView detail)
{
    if (event != "sent")
        return;
    std::lock_guard guard(g_sentLock);
    g_sent << detail.toByteArray();
}

// One tap and its peer (ms).
struct TapPair
{
    double tap = 0, replies = 0, failed = 0, plain = 0;
    double peer() const { return replies + failed + plain; }
};

struct Figures
{
    double home = 0, after10 = 0, after100 = 0, afterAll = 0, scrolled = 0;
    int titles = 0;
    int alerts = 0; // openings that drew their title and showed "视频无法播放" too
    std::vector<TapPair> taps;
};

// The plain client's open of `address` to its first frame drawn (ms), or -1.
double plainOpen(const QString &address)
{
    QElapsedTimer clock;
    clock.start();
    // As warm as the application's player: the same client each time, drawing into a widget the
    // size of the title page's player.
    PlainMpvClient plain;
    plain.resize(375, 211);
    if (!plain.open(address, true) || !waitUntil([&] { return plain.frames > 0 || plain.failed; }, 15000)
        || plain.failed) {
        std::fprintf(stderr, "the plain libmpv open of %s drew nothing\n", qPrintable(address));
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// The "视频无法播放" alert, while it shows.
platform::AlertView *unplayableAlert()
{
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *alert = qobject_cast<platform::AlertView *>(widget);
            alert && alert->isShown() && alert->title() == QStringLiteral("视频无法播放"))
            return alert;
    return nullptr;
}

// One evening; false (with a reason on standard error) when a step did not end.
bool evening(int titles, int tapPairs, Figures &out)
{
    QTemporaryDir container;
    qputenv("CORVANTA_HOME", container.path().toUtf8());
    corvanta::server::CatalogueServer service;
    if (service.start(0) <= 0) {
        std::fprintf(stderr, "the local service did not start\n");
        return false;
    }
    qputenv("CORVANTA_SERVICE", QByteArray::fromStdString(service.baseUrl()));
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    components::MediaPlayer::sharedInstance()->setAudioOutput(QStringLiteral("null"));

    AppDelegate delegate;
    platform::Application::shared()->setDelegate(&delegate);
    platform::Application::shared()->launch();
    RecommendViewController *home = delegate.main()->recommend();
    auto *stack = qobject_cast<platform::NavigationController *>(delegate.main()->viewControllers().value(0));
    if (!waitUntil([&] { return home->tableview()->numberOfRows(0) > 0 && !home->refreshHeader()->isRefreshing(); },
                   15000)) {
        std::fprintf(stderr, "the home did not fill\n");
        return false;
    }
    settle(1500); // the home's pictures
    out.home = residentMiB();

    // The tiles of the home, row by row.
    std::vector<std::pair<int, int>> tiles;
    for (int row = 0; row < home->tableview()->numberOfRows(0); ++row) {
        home->tableview()->scrollToRow({0, row}, platform::TableViewScrollPosition::Top, false);
        home->tableview()->layoutIfNeeded();
        if (auto *cell = qobject_cast<KVRRecommendTableCell *>(home->tableview()->cellForRow({0, row})))
            for (int t = 0; t < cell->tiles().size(); ++t)
                tiles.emplace_back(row, t);
    }
    if (tiles.empty()) {
        std::fprintf(stderr, "the home has no tiles\n");
        return false;
    }
    components::AdInterstitial *ad = components::AdInterstitial::sharedInterstitial(components::adApplicationKey());
    // Tiles whose title asks for a rating first, or opens nothing, are passed over.
    std::vector<bool> usable(tiles.size(), true);
    size_t next = 0;
    for (int i = 0; i < titles; ++i, ++next) {
        while (!usable[next % tiles.size()])
            ++next;
        const auto [row, t] = tiles[next % tiles.size()];
        home->tableview()->scrollToRow({0, row}, platform::TableViewScrollPosition::Top, false);
        home->tableview()->layoutIfNeeded();
        auto *cell = qobject_cast<KVRRecommendTableCell *>(home->tableview()->cellForRow({0, row}));
        if (!cell || t >= cell->tiles().size()) {
            std::fprintf(stderr, "title %d: tile %d of row %d is gone\n", i, t, row);
            return false;
        }
        platform::testing::tap(cell->tiles()[t]);
        QPointer<PlayViewController> page = qobject_cast<PlayViewController *>(stack->topViewController());
        if (!page) {
            usable[next % tiles.size()] = false;
            if (std::find(usable.begin(), usable.end(), true) == usable.end()) {
                std::fprintf(stderr, "no tile of the home opens a title page\n");
                return false;
            }
            stack->popToRootViewController(false);
            settle(50);
            --i;
            continue;
        }
        auto frame = [&] {
            auto *mpv = page ? dynamic_cast<components::MpvMediaPlayer *>(page->playView()->myMedia()) : nullptr;
            return mpv && mpv->surface() && mpv->surface()->frameCount() > 0;
        };
        bool alerted = false;
        if (!waitUntil(
                [&] {
                    alerted = alerted || unplayableAlert();
                    return frame();
                },
                15000)) {
            std::fprintf(stderr, "title %d (%s): no frame%s\n", i,
                         qPrintable(page ? page->Model()->movieId().value_or(QString()) : QString()),
                         alerted ? ", \"视频无法播放\" shown" : "");
            return false;
        }
        ad->cancel();
        settle(100); // the back button's hold ends with the ad
        // The title plays: an alert that it cannot, shown while it opened or right after, is wrong.
        if (alerted || unplayableAlert()) {
            ++out.alerts;
            std::fprintf(stderr, "title %d (%s) played and showed \"视频无法播放\"\n", i,
                         qPrintable(page->Model()->movieId().value_or(QString())));
            if (platform::AlertView *shown = unplayableAlert())
                shown->deleteLater();
        }
        page->playView()->btnBack()->sendActionsForControlEvents(platform::TouchUpInside);
        if (!waitUntil([&] { return page.isNull(); }, 5000)) {
            std::fprintf(stderr, "title %d: the page stayed after back\n", i);
            return false;
        }
        HistoryWriter::shared().waitUntilIdle();
        if (i + 1 == 10 || i + 1 == 100) {
            settle(500);
            (i + 1 == 10 ? out.after10 : out.after100) = residentMiB();
        }
        if ((i + 1) % 100 == 0) {
            // What the allocator holds in use and free, and how many widgets and objects live: a
            // growth of the first with the others flat is fragmentation, not something kept.
            const struct mallinfo2 heap = mallinfo2();
            std::fprintf(stderr, "%d titles: resident %.1f MiB, heap in use %.1f MiB and free %.1f MiB, %lld widgets\n",
                         i + 1, residentMiB(), double(heap.uordblks) / 1048576.0, double(heap.fordblks) / 1048576.0,
                         static_cast<long long>(QApplication::allWidgets().size()));
        }
    }
    settle(500);
    out.afterAll = residentMiB();
    if (titles < 100)
        out.after100 = out.afterAll;
    out.titles = titles;

    // The home to its end and back, a screen at a time.
    platform::TableView *table = home->tableview();
    for (int pass = 0; pass < 2; ++pass) {
        const qreal end = table->maximumContentOffset().y();
        for (qreal y = 0; y <= end; y += 300) {
            table->setContentOffset(QPointF(0, pass ? end - y : y));
            table->layoutIfNeeded();
            QCoreApplication::processEvents();
        }
    }
    // A grid of 1,000 titles to its end and back.
    TitleRecords records;
    for (int n = 0; n < 1000; ++n) {
        auto record = std::make_shared<KVRVideoInfoModel>();
        record->setDataVideo(
            QJsonObject {{"Id", QString::number(100000 + n)},
                         {"Name", QStringLiteral("片名%1").arg(n)},
                         {"Picture", QStringLiteral("/upload/poster/p%1.jpg").arg(n % 8 + 1, 2, 10, QChar('0'))},
                         {"Score", "8.1"}});
        records.push_back(record);
    }
    {
        QWidget host;
        host.resize(375, 667);
        host.show();
        TitleGrid grid(QRectF(0, 64, 375, 603), 5, &host);
        grid.setItems([&]() -> const TitleRecords & { return records; });
        grid.showReplaced();
        platform::CollectionView *view = grid.collectionView();
        for (int pass = 0; pass < 2; ++pass) {
            view->layoutIfNeeded();
            const qreal end = view->maximumContentOffset().y();
            for (qreal y = 0; y <= end; y += 300) {
                view->setContentOffset(QPointF(0, pass ? end - y : y));
                view->layoutIfNeeded();
                QCoreApplication::processEvents();
            }
        }
        settle(1000);
    }
    settle(500);
    out.scrolled = residentMiB();

    // Tap to frame, each tap followed by its peer.
    QNetworkAccessManager net;
    for (int pair = 0; pair < tapPairs; ++pair, ++next) {
        while (!usable[next % tiles.size()])
            ++next;
        const auto [row, t] = tiles[next % tiles.size()];
        HistoryWriter::shared().waitUntilIdle();
        QFile::remove(HistoryWriter::historyPath());
        home->tableview()->scrollToRow({0, row}, platform::TableViewScrollPosition::Top, false);
        home->tableview()->layoutIfNeeded();
        auto *cell = qobject_cast<KVRRecommendTableCell *>(home->tableview()->cellForRow({0, row}));
        if (!cell || t >= cell->tiles().size()) {
            std::fprintf(stderr, "tap %d: tile %d of row %d is gone\n", pair, t, row);
            return false;
        }
        {
            std::lock_guard guard(g_sentLock);
            g_sent.clear();
        }
        platform::Timeline::setSink(&noteSent);
        QElapsedTimer clock;
        clock.start();
        platform::testing::tap(cell->tiles()[t]);
        QPointer<PlayViewController> page = qobject_cast<PlayViewController *>(stack->topViewController());
        auto frame = [&] {
            auto *mpv = page ? dynamic_cast<components::MpvMediaPlayer *>(page->playView()->myMedia()) : nullptr;
            return mpv && mpv->surface() && mpv->surface()->frameCount() > 0;
        };
        if (!page) { // a title that asks for a rating first
            usable[next % tiles.size()] = false;
            stack->popToRootViewController(false);
            settle(50);
            --pair;
            continue;
        }
        if (!waitUntil(frame, 15000)) {
            std::fprintf(stderr, "tap %d: no frame\n", pair);
            return false;
        }
        TapPair measured;
        measured.tap = double(clock.nsecsElapsed()) / 1e6;
        platform::Timeline::setSink(nullptr);
        // The peer makes the page's usual requests; a title whose source went through the address
        // resolver's further requests is passed over.
        bool usualPath = true;
        {
            std::lock_guard guard(g_sentLock);
            for (const QByteArray &method : g_sent)
                usualPath = usualPath && (method == "isCollect" || method == "guessLike" || method == "getVideoDetail");
        }
        const QString titleId = page->Model()->movieId().value_or(QString());
        const QString thirdType = page->Model()->ThirdType().value_or(QString());
        const QString played = page->session()->currentAddress().value_or(QString());
        ad->cancel();
        settle(100);
        page->playView()->btnBack()->sendActionsForControlEvents(platform::TouchUpInside);
        if (!waitUntil([&] { return page.isNull(); }, 5000)) {
            std::fprintf(stderr, "tap %d: the page stayed after back\n", pair);
            return false;
        }
        HistoryWriter::shared().waitUntilIdle();
        settle(200); // the player stops in the background

        if (!usualPath) {
            usable[next % tiles.size()] = false;
            if (std::find(usable.begin(), usable.end(), true) == usable.end()) {
                std::fprintf(stderr, "no tile of the home plays without the address resolver\n");
                return false;
            }
            --pair;
            continue;
        }
        QStringList sources;
        measured.replies = TitlePathPeer::chainedReplies(titleId, thirdType, sources);
        const qsizetype playedAt = sources.indexOf(played);
        if (measured.replies < 0 || playedAt < 0) {
            std::fprintf(stderr, "tap %d: title %s played %s, not one of its first episode's sources\n", pair,
                         qPrintable(titleId), qPrintable(played));
            return false;
        }
        for (qsizetype i = 0; i < playedAt; ++i)
            measured.failed
                += TitlePathPeer::fetch(net, TextUtilities::judgeNSStringUrl(sources.at(i)).value_or(QString()));
        measured.plain = plainOpen(TextUtilities::judgeNSStringUrl(played).value_or(QString()));
        if (measured.plain < 0)
            return false;
        out.taps.push_back(measured);
    }
    platform::Application::shared()->setDelegate(nullptr);
    return true;
}

// The same title opened and left `rounds` times; false when a step did not end.
bool reopen(int rounds)
{
    QTemporaryDir container;
    qputenv("CORVANTA_HOME", container.path().toUtf8());
    corvanta::server::CatalogueServer service;
    if (service.start(0) <= 0) {
        std::fprintf(stderr, "the local service did not start\n");
        return false;
    }
    qputenv("CORVANTA_SERVICE", QByteArray::fromStdString(service.baseUrl()));
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    AppDelegate delegate;
    platform::Application::shared()->setDelegate(&delegate);
    platform::Application::shared()->launch();
    RecommendViewController *home = delegate.main()->recommend();
    auto *stack = qobject_cast<platform::NavigationController *>(delegate.main()->viewControllers().value(0));
    if (!waitUntil([&] { return home->tableview()->numberOfRows(0) > 0 && !home->refreshHeader()->isRefreshing(); },
                   15000)) {
        std::fprintf(stderr, "the home did not fill\n");
        return false;
    }
    components::AdInterstitial *ad = components::AdInterstitial::sharedInterstitial(components::adApplicationKey());
    int alerts = 0, blank = 0;
    for (int round = 1; round <= rounds; ++round) {
        home->tableview()->scrollToRow({0, 0}, platform::TableViewScrollPosition::Top, false);
        home->tableview()->layoutIfNeeded();
        auto *cell = qobject_cast<KVRRecommendTableCell *>(home->tableview()->cellForRow({0, 0}));
        if (!cell || cell->tiles().isEmpty())
            return false;
        platform::testing::tap(cell->tiles().first());
        QPointer<PlayViewController> page = qobject_cast<PlayViewController *>(stack->topViewController());
        if (!page)
            return false;
        auto player
            = [&] { return page ? dynamic_cast<components::MpvMediaPlayer *>(page->playView()->myMedia()) : nullptr; };
        const bool drawn = waitUntil(
                               [&] {
                                   return (player() && player()->surface() && player()->surface()->frameCount() > 0)
                                       || unplayableAlert();
                               },
                               15000)
            && !unplayableAlert();
        if (drawn)
            waitUntil([] { return unplayableAlert() != nullptr; }, 4500);
        const bool alert = unplayableAlert() != nullptr;
        alerts += alert ? 1 : 0;
        blank += drawn ? 0 : 1;
        const QString episode = page->session()->historyRecord();
        const qint64 position = player() ? player()->getCurrentPosition() : -1;
        std::printf("round %3d: episode %s at %5.1f s%s%s\n", round, qPrintable(episode), double(position) / 1000.0,
                    drawn ? "" : ", nothing drawn", alert ? ", 视频无法播放" : "");
        if (platform::AlertView *shown = unplayableAlert())
            shown->deleteLater();
        ad->cancel();
        settle(100);
        page->playView()->btnBack()->sendActionsForControlEvents(platform::TouchUpInside);
        if (!waitUntil([&] { return page.isNull(); }, 5000)) {
            std::fprintf(stderr, "round %d: the page stayed after back\n", round);
            return false;
        }
        HistoryWriter::shared().waitUntilIdle();
        if (round % 10 == 0)
            std::printf("after %d rounds: resident %.1f MiB\n", round, residentMiB());
        std::fflush(stdout);
    }
    std::printf("%d rounds: %d showed \"视频无法播放\", %d drew nothing\n", rounds, alerts, blank);
    platform::Application::shared()->setDelegate(nullptr);
    return true;
}

struct Stats
{
    double min, median, max;
};
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Stats {0, 0, 0} : Stats {v.front(), v[v.size() / 2], v.back()};
}

void printTaps(const std::vector<TapPair> &taps)
{
    if (taps.empty())
        return;
    std::vector<double> tap, replies, failed, plain, peer, ratio;
    for (const TapPair &p : taps) {
        tap.push_back(p.tap);
        replies.push_back(p.replies);
        failed.push_back(p.failed);
        plain.push_back(p.plain);
        peer.push_back(p.peer());
        ratio.push_back(p.tap / p.peer());
    }
    std::printf("tap to frame, %zu pairs (ms)\n", taps.size());
    const auto row = [](const char *name, const std::vector<double> &v, int decimals = 1) {
        const Stats s = stats(v);
        std::printf("  %-44s min %8.*f  median %8.*f  max %8.*f\n", name, decimals, s.min, decimals, s.median, decimals,
                    s.max);
    };
    row("tap on a tile to the first video frame", tap);
    row("guessLike then getVideoDetail", replies);
    row("fetches of the sources passed over", failed);
    row("plain libmpv open to the first frame", plain);
    row("peer: replies + fetches + plain open", peer);
    row("ratio tap / peer, per pair (aim <= 1.3)", ratio, 2);
}

} // namespace

int main(int argc, char **argv)
{
    // As the application does (MALLOC_ARENA_MAX=64 gives glibc's default on eight cores).
    limitMallocArenas();
    int titles = 1000, repetitions = 1, tapPairs = 10, reopenRounds = 0;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--titles" && i + 1 < argc)
            titles = std::max(10, atoi(argv[++i]));
        else if (a == "--repetitions" && i + 1 < argc)
            repetitions = std::max(1, atoi(argv[++i]));
        else if (a == "--tap-pairs" && i + 1 < argc)
            tapPairs = std::max(0, atoi(argv[++i]));
        else if (a == "--reopen" && i + 1 < argc)
            reopenRounds = std::max(1, atoi(argv[++i]));
        else if (a == "--child")
            child = true;
    }
    if (reopenRounds > 0) {
        platform::Application application(argc, argv);
        return reopen(reopenRounds) ? 0 : 1;
    }
    if (child || repetitions == 1) {
        platform::Application application(argc, argv);
        Figures f;
        if (!evening(titles, tapPairs, f))
            return 1;
        for (const TapPair &p : f.taps)
            std::printf("tap %.2f %.2f %.2f %.2f\n", p.tap, p.replies, p.failed, p.plain);
        std::printf("%.1f %.1f %.1f %.1f %.1f %d\n", f.home, f.after10, f.after100, f.afterAll, f.scrolled, f.alerts);
        if (!child) {
            std::printf("resident MiB: home %.1f, after 10 titles %.1f, after 100 %.1f (ratio to 10: %.3f), after %d "
                        "%.1f (ratio to 100: %.3f, aim <= 1.05; %.1f KiB per title from the 100th), after the "
                        "scrolls %.1f\n",
                        f.home, f.after10, f.after100, f.after100 / f.after10, titles, f.afterAll,
                        f.afterAll / f.after100,
                        titles > 100 ? (f.afterAll - f.after100) * 1024.0 / (titles - 100) : 0.0, f.scrolled);
            std::printf("openings of a title that played with \"视频无法播放\" shown: %d of %d\n", f.alerts, titles);
            printTaps(f.taps);
        }
        return 0;
    }
    std::vector<TapPair> taps;
    std::vector<double> home, after10, after100, afterAll, ratio10, ratio100, perTitle, scrolled;
    int alerts = 0;
    for (int r = 0; r < repetitions; ++r) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QString::fromLocal8Bit(argv[0]),
                  {"--child", "--titles", QString::number(titles), "--tap-pairs", QString::number(tapPairs)});
        run.waitForFinished(-1);
        double h = 0, a = 0, b = 0, c = 0, s = 0;
        int shown = 0;
        const QList<QByteArray> lines = run.readAllStandardOutput().trimmed().split('\n');
        for (const QByteArray &tapLine : lines) {
            TapPair p;
            if (std::sscanf(tapLine.constData(), "tap %lf %lf %lf %lf", &p.tap, &p.replies, &p.failed, &p.plain) == 4)
                taps.push_back(p);
        }
        const QByteArray line = lines.last();
        if (run.exitCode() != 0
            || std::sscanf(line.constData(), "%lf %lf %lf %lf %lf %d", &h, &a, &b, &c, &s, &shown) != 6) {
            std::fprintf(stderr, "repetition %d failed\n", r + 1);
            return 1;
        }
        home.push_back(h);
        after10.push_back(a);
        after100.push_back(b);
        afterAll.push_back(c);
        ratio10.push_back(b / a);
        ratio100.push_back(c / b);
        perTitle.push_back(titles > 100 ? (c - b) * 1024.0 / (titles - 100) : 0.0);
        scrolled.push_back(s);
        alerts += shown;
    }
    auto row = [](const char *name, const std::vector<double> &v, const char *unit) {
        const Stats s = stats(v);
        std::printf("%-26s min %8.2f  median %8.2f  max %8.2f %s\n", name, s.min, s.median, s.max, unit);
    };
    std::printf("%d repetitions of %d titles, fresh process each\n", repetitions, titles);
    row("home filled", home, "MiB");
    row("after 10 titles", after10, "MiB");
    row("after 100 titles", after100, "MiB");
    row("after all titles", afterAll, "MiB");
    row("ratio 100 / 10", ratio10, "");
    row("ratio all / 100", ratio100, "(aim <= 1.05)");
    row("growth per title from 100", perTitle, "KiB");
    row("after the scrolls", scrolled, "MiB");
    std::printf("openings of a title that played with \"视频无法播放\" shown: %d\n", alerts);
    printTaps(taps);
    return 0;
}
