// The home's fling: the main thread's CPU for each frame while the full home list flings, posters
// loaded, against a plain Qt scroll area showing the same rows with the same pictures painted the
// plain way (each picture scaled into its place as it is painted, each title drawn as text).
//
// One process: the local service, the application's own launch (a container where the disclaimer
// was agreed to), the home's five replies, a scroll through so that every row asks for its
// posters, and their loading. Then rounds, alternating which goes first: each flings its list
// from top to bottom and back, in flings of a screen and a half, each fling a 300 ms ease-out
// (the home's own deceleration) drawn at 60 frames a second; a frame is placing the rows at the
// fling's offset and painting the window, timed in the main thread's CPU. Reports per round the
// longest frame and the 95th percentile, and min / median / max of both over the rounds.
//
//   QT_QPA_PLATFORM=offscreen bench_home_fling [rounds]
//
// HOME_FLING_FRAMES=1 prints every frame of the home's rounds (offset and CPU ms).

#include "bench/support/EventWait.h"
#include "bench/support/LaunchedApplication.h"
#include "bench/support/Spread.h"

#include "catalogue/RecommendViewController.h"
#include "components/imageloader/ImageLoader.h"
#include "components/imageloader/ImageViewLoading.h"
#include "server/CatalogueServer.h"
#include "service/AppSettings.h"

#include "platform/lists/TableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidget>

#include <time.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using benchwait::percentile;
using benchwait::Spread;
using benchwait::spread;

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The offsets of the frames of flings from 0 to `end` and back: flings of `stride`, each a 300 ms
// ease-out drawn at 60 frames a second.
std::vector<double> flingOffsets(double end, double stride)
{
    std::vector<double> offsets;
    constexpr int kFrames = 18;
    auto fling = [&](double from, double to) {
        for (int frame = 1; frame <= kFrames; ++frame) {
            const double t = double(frame) / kFrames;
            offsets.push_back(from + (to - from) * (1 - (1 - t) * (1 - t)));
        }
    };
    for (double y = 0; y < end; y += stride)
        fling(y, std::min(end, y + stride));
    for (double y = end; y > 0; y -= stride)
        fling(y, std::max(0.0, y - stride));
    return offsets;
}

// Each frame's main-thread CPU: place at the offset, paint the window, take what that posted.
std::vector<double> flingFrames(const std::vector<double> &offsets, const std::function<void(double)> &place,
                                QWidget *window)
{
    std::vector<double> frames;
    frames.reserve(offsets.size());
    for (const double y : offsets) {
        const double before = threadCpuMs();
        place(y);
        window->repaint();
        QCoreApplication::sendPostedEvents();
        frames.push_back(threadCpuMs() - before);
    }
    return frames;
}

// A picture and a title at a place in the list.
struct Tile
{
    QRect poster;
    QImage picture;
    QRect title;
    QString text;
};

// The plain list: every tile painted as it comes, the picture scaled into its place.
class PlainList : public QWidget
{
public:
    std::vector<Tile> tiles;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(event->rect(), Qt::white);
        for (const Tile &tile : tiles) {
            if (!tile.poster.united(tile.title).intersects(event->rect()))
                continue;
            if (!tile.picture.isNull())
                painter.drawImage(tile.poster, tile.picture);
            if (!tile.text.isEmpty())
                painter.drawText(tile.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tile.text);
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    corvanta::server::CatalogueServer service;
    if (service.start() < 0) {
        std::fprintf(stderr, "the local service did not start: %s\n", service.lastError().c_str());
        return 1;
    }
    QTemporaryDir home;
    qputenv("CORVANTA_HOME", home.path().toUtf8());
    qputenv("CORVANTA_SERVICE", QByteArray::fromStdString(service.baseUrl()));
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));

    LaunchedApplication launched(argc, argv);
    platform::Application &application = launched.application;
    RecommendViewController *recommend = launched.home;
    if (!recommend) {
        std::fprintf(stderr, "no home\n");
        return 1;
    }
    int replies = 0;
    QObject::connect(recommend, &RecommendViewController::homeReplyHandled, [&](const QString &) { ++replies; });
    auto settle = [&] {
        benchwait::waitUntil([&] { return replies >= 5 && components::ImageLoader::shared()->pendingCount() == 0; },
                             20000);
        benchwait::idle(200);
    };
    settle();
    platform::TableView *list = recommend->tableview();
    if (replies < 5 || !list) {
        std::fprintf(stderr, "the home's replies did not come\n");
        return 1;
    }
    const double end = list->maximumContentOffset().y();
    // Through once, so that every row asks for its posters; then they are all loaded.
    for (double y = 0; y <= end; y += 100) {
        list->setContentOffset(QPointF(0, y));
        QCoreApplication::processEvents();
    }
    settle();
    list->setContentOffset(QPointF(0, 0));
    benchwait::idle(700); // the scroll indicators hide

    // The plain list: the same pictures and titles at the same places, the list's rows gathered
    // as they come into view.
    QWidget *window = application.keyWindow();
    QScrollArea plain;
    plain.setFrameShape(QFrame::NoFrame);
    plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain.setFixedSize(window->size());
    auto *plainList = new PlainList;
    QWidget *content = list->contentView();
    for (double y = 0; y <= end + list->height(); y += list->height() / 2) {
        list->setContentOffset(QPointF(0, std::min(y, end)));
        QCoreApplication::processEvents();
        for (platform::ImageView *image : list->findChildren<platform::ImageView *>()) {
            if (!image->isVisible() || image->image().isNull())
                continue;
            const QRect at(image->mapTo(content, QPoint()), image->size());
            bool known = false;
            for (const Tile &tile : plainList->tiles)
                known |= tile.poster == at;
            if (known)
                continue;
            // The picture as the service sent it (kept in the picture cache), as a plain list has it.
            const QUrl url = components::imageURLOf(image);
            Tile tile {at, QImage(components::ImageLoader::shared()->cachePathForUrl(url)), {}, {}};
            if (tile.picture.isNull())
                tile.picture = image->image().toImage();
            // The title beneath the picture, when the row has one.
            for (platform::Label *label : image->parentWidget()->findChildren<platform::Label *>())
                if (label->isVisible() && !label->text().isEmpty()) {
                    tile.title = QRect(label->mapTo(content, QPoint()), label->size());
                    tile.text = label->text();
                    break;
                }
            plainList->tiles.push_back(tile);
        }
    }
    list->setContentOffset(QPointF(0, 0));
    plainList->resize(window->width(), int(list->contentSize().height()));
    plain.setWidget(plainList);
    plain.show();
    benchwait::idle(200);
    QSize largest;
    for (const Tile &tile : plainList->tiles)
        largest = largest.expandedTo(tile.picture.size());
    std::printf("home: %zu pictures with their titles (the largest %dx%d), list %.0f px long\n",
                plainList->tiles.size(), largest.width(), largest.height(), list->contentSize().height());

    const std::vector<double> offsets = flingOffsets(end, list->height() * 1.5);
    auto placeHome = [list](double y) { list->setContentOffset(QPointF(0, y)); };
    auto placePlain = [&plain](double y) { plain.verticalScrollBar()->setValue(int(std::lround(y))); };
    std::vector<double> homeLongest, homeP95, plainLongest, plainP95;
    const QString loadBefore = benchwait::loadAverage();
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> ours, theirs;
        for (int turn = 0; turn < 2; ++turn) {
            if ((round + turn) % 2 == 0) {
                window->raise();
                ours = flingFrames(offsets, placeHome, window);
            } else {
                plain.raise();
                theirs = flingFrames(offsets, placePlain, &plain);
            }
            benchwait::idle(100);
        }
        if (qEnvironmentVariableIsSet("HOME_FLING_FRAMES"))
            for (size_t i = 0; i < ours.size(); ++i)
                std::fprintf(stderr, "round %d frame %zu at %.0f: %.3f ms\n", round, i, offsets[i], ours[i]);
        homeLongest.push_back(*std::max_element(ours.begin(), ours.end()));
        homeP95.push_back(percentile(ours, 0.95));
        plainLongest.push_back(*std::max_element(theirs.begin(), theirs.end()));
        plainP95.push_back(percentile(theirs, 0.95));
        std::printf("round %d: home longest %.2f ms, 95th %.2f ms; plain list longest %.2f ms, 95th %.2f ms\n", round,
                    homeLongest.back(), homeP95.back(), plainLongest.back(), plainP95.back());
    }
    const Spread hl = spread(homeLongest), hp = spread(homeP95), pl = spread(plainLongest), pp = spread(plainP95);
    std::printf("fling, %zu frames a round, %d rounds (main-thread CPU a frame, min / median / max):\n", offsets.size(),
                rounds);
    std::printf("  home        longest %6.2f / %6.2f / %6.2f ms  95th percentile %6.2f / %6.2f / %6.2f ms (aim: "
                "longest under 16)\n",
                hl.min, hl.median, hl.max, hp.min, hp.median, hp.max);
    std::printf("  plain list  longest %6.2f / %6.2f / %6.2f ms  95th percentile %6.2f / %6.2f / %6.2f ms\n", pl.min,
                pl.median, pl.max, pp.min, pp.median, pp.max);
    std::printf("  ratio of the medians, home / plain list: longest %.2f, 95th percentile %.2f\n",
                hl.median / pl.median, hp.median / pp.median);
    std::printf("  load average before %s  after %s\n", qPrintable(loadBefore), qPrintable(benchwait::loadAverage()));
    return 0;
}
