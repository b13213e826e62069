// A long evening in one process: the application object with its tabs, the local catalogue
// service on loopback and the real player. Titles are opened from the home's tiles one after
// another, each played to its first drawn frame and left with the back button; then the home
// is scrolled to its end and back, and a title grid of 1,000 titles likewise. Reports the
// resident memory after the home filled, after 10 and after 100 titles, the growth per title
// from the 10th to the 100th, and the memory after the scrolls; with --repetitions N the whole
// evening runs N times in fresh processes (the program runs itself) and min/median/max are
// given. The peer is the same process before the first title: the figure that matters is the
// ratio of the memory after 100 titles to that after 10 (aim: at most 1.2).
//
//   QT_QPA_PLATFORM=offscreen bench_session [--titles 100] [--repetitions 3]

#include "app/AppDelegate.h"
#include "app/MainTabBarController.h"
#include "catalogue/KVRRecommendTableCell.h"
#include "catalogue/KVRTitleGrid.h"
#include "catalogue/RecommendViewController.h"
#include "playback/KVRHistoryWriter.h"
#include "playback/KVRplayVideoView.h"
#include "playback/PlayViewController.h"
#include "shell/KVRViewMovie.h"

#include "components/ads/Ads.h"
#include "components/player/MediaPlayer.h"
#include "components/player/MpvMediaPlayer.h"
#include "platform/lists/CollectionView.h"
#include "platform/lists/TableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestSupport.h"
#include "server/CatalogueServer.h"
#include "service/AppSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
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

bool spin(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void settle(int ms)
{
    spin([] { return false; }, ms);
}

struct Figures
{
    double home = 0, after10 = 0, after100 = 0, scrolled = 0;
    int titles = 0;
};

// One evening; false (with a reason on standard error) when a step did not end.
bool evening(int titles, Figures &out)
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
    if (!spin([&] { return home->tableview()->numberOfRows(0) > 0 && !home->refreshHeader()->isRefreshing(); }, 15000)) {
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
        if (!spin(frame, 15000)) {
            std::fprintf(stderr, "title %d (%s): no frame\n", i,
                         qPrintable(page ? page->Model()->movieId().value_or(QString()) : QString()));
            return false;
        }
        ad->cancel();
        settle(100); // the back button's hold ends with the ad
        page->playView()->backClick(page->playView()->btnBack());
        if (!spin([&] { return page.isNull(); }, 5000)) {
            std::fprintf(stderr, "title %d: the page stayed after back\n", i);
            return false;
        }
        KVRHistoryWriter::shared().waitUntilIdle();
        if (i + 1 == 10) {
            settle(500);
            out.after10 = residentMiB();
        }
    }
    settle(500);
    out.after100 = residentMiB();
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
    KVRTitleRecords records;
    for (int n = 0; n < 1000; ++n) {
        auto record = std::make_shared<KVRVideoInfoModel>();
        record->setDataVideo(QJsonObject {{"Id", QString::number(100000 + n)},
                                          {"Name", QStringLiteral("片名%1").arg(n)},
                                          {"Picture", QStringLiteral("/upload/poster/p%1.jpg").arg(n % 8 + 1, 2, 10, QChar('0'))},
                                          {"Score", "8.1"}});
        records.push_back(record);
    }
    {
        QWidget host;
        host.resize(375, 667);
        host.show();
        KVRTitleGrid grid(QRectF(0, 64, 375, 603), 5, &host);
        grid.setItems([&]() -> const KVRTitleRecords & { return records; });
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

} // namespace

int main(int argc, char **argv)
{
    int titles = 100, repetitions = 1;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--titles" && i + 1 < argc)
            titles = std::max(10, atoi(argv[++i]));
        else if (a == "--repetitions" && i + 1 < argc)
            repetitions = std::max(1, atoi(argv[++i]));
        else if (a == "--child")
            child = true;
    }
    if (child || repetitions == 1) {
        platform::Application application(argc, argv);
        Figures f;
        if (!evening(titles, f))
            return 1;
        std::printf("%.1f %.1f %.1f %.1f\n", f.home, f.after10, f.after100, f.scrolled);
        if (!child)
            std::printf("resident MiB: home %.1f, after 10 titles %.1f, after %d titles %.1f (ratio %.3f, "
                        "%.1f KiB per title), after the scrolls %.1f\n",
                        f.home, f.after10, titles, f.after100, f.after100 / f.after10,
                        (f.after100 - f.after10) * 1024.0 / (titles - 10), f.scrolled);
        return 0;
    }
    std::vector<double> home, after10, after100, ratio, perTitle, scrolled;
    for (int r = 0; r < repetitions; ++r) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QString::fromLocal8Bit(argv[0]), {"--child", "--titles", QString::number(titles)});
        run.waitForFinished(-1);
        double h = 0, a = 0, b = 0, s = 0;
        const QByteArray line = run.readAllStandardOutput().trimmed().split('\n').last();
        if (run.exitCode() != 0 || std::sscanf(line.constData(), "%lf %lf %lf %lf", &h, &a, &b, &s) != 4) {
            std::fprintf(stderr, "repetition %d failed\n", r + 1);
            return 1;
        }
        home.push_back(h);
        after10.push_back(a);
        after100.push_back(b);
        ratio.push_back(b / a);
        perTitle.push_back((b - a) * 1024.0 / (titles - 10));
        scrolled.push_back(s);
    }
    auto row = [](const char *name, const std::vector<double> &v, const char *unit) {
        const Stats s = stats(v);
        std::printf("%-26s min %8.2f  median %8.2f  max %8.2f %s\n", name, s.min, s.median, s.max, unit);
    };
    std::printf("%d repetitions of %d titles, fresh process each\n", repetitions, titles);
    row("home filled", home, "MiB");
    row("after 10 titles", after10, "MiB");
    row("after all titles", after100, "MiB");
    row("ratio all / 10", ratio, "");
    row("growth per title", perTitle, "KiB");
    row("after the scrolls", scrolled, "MiB");
    return 0;
}
