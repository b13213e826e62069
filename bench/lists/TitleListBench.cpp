// Appends pages of 30 titles to a title grid, as the paged lists do after each pull-up, up to
// 2,010 titles, and times the append and layout of each page (the grid scrolled to its end, as
// after a pull-up). Reports page 1 against page 60 of the same runs (min/median/max over the
// repetitions) and the heap the list grows by per 1,000 titles (from 990 to 1,980 titles).
//
//   QT_QPA_PLATFORM=offscreen bench_lists [repetitions]

#include "catalogue/TitleGrid.h"
#include "catalogue/TitlePager.h"

#include "platform/ui/Scheduler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr int kPageSize = 30;
constexpr int kPages = 67; // 2,010 titles

TitleList pageReply(int page)
{
    QJsonArray data;
    for (int i = 0; i < kPageSize; ++i) {
        const int n = (page - 1) * kPageSize + i;
        data.append(QJsonObject {{"Id", QString::number(100000 + n)},
                                 {"Name", QStringLiteral("片名%1").arg(n)},
                                 {"Picture", QStringLiteral("/upload/p%1.jpg").arg(n % 40)},
                                 {"Score", QStringLiteral("%1.%2").arg(5 + n % 5).arg(n % 10)},
                                 {"Introduction", QStringLiteral("一段简介，长度和真实的差不多，用来占一些内存。")},
                                 {"MainActor", QStringLiteral("演员甲 演员乙")},
                                 {"Share", QStringLiteral("0")}});
    }
    return TitleList::fromReply(QJsonObject {{"Data", QJsonObject {{"data", data}}}});
}

// Bytes in use on the heap now.
qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

struct Stats
{
    double min, median, max;
};
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    platform::VirtualClock clock; // image loads and timers stay queued

    std::vector<double> first, sixtieth;
    std::vector<double> perThousand;
    for (int r = 0; r < repetitions; ++r) {
        QWidget window;
        window.resize(375, 667);
        TitlePager pager;
        qint64 at33 = 0;
        auto grid = std::make_unique<TitleGrid>(QRectF(0, 64, 375, 603), 5, &window);
        grid->setItems([&]() -> const TitleRecords & { return pager.items(); });
        window.show();
        QApplication::processEvents();
        for (int page = 1; page <= kPages; ++page) {
            const TitleList reply = pageReply(page); // the reply exists before the timing starts
            const TitlePager::Request request = page == 1 ? pager.loadNewData() : pager.loadMoreData();
            platform::CollectionView *view = grid->collectionView();
            QElapsedTimer timer;
            timer.start();
            const TitlePager::Outcome outcome = pager.onReply(request, true, reply, std::nullopt);
            if (outcome.replaced)
                grid->showReplaced();
            else
                grid->showAppended(outcome.firstNew, outcome.added);
            // Where a pull-up leaves the user: at the end of the grown grid.
            view->setContentOffset(view->maximumContentOffset());
            const double us = timer.nsecsElapsed() / 1000.0;
            if (page == 1)
                first.push_back(us);
            if (page == 60)
                sixtieth.push_back(us);
            QApplication::processEvents();
            if (page == 33)
                at33 = heapInUse();
            if (page == 66) // the growth from 990 to 1,980 titles
                perThousand.push_back(double(heapInUse() - at33) / 0.99 / 1024.0);
        }
        std::printf("run %2d: page 1 %7.1f us, page 60 %7.1f us, cells made %d, titles %lld\n", r + 1, first.back(),
                    sixtieth.back(), grid->collectionView()->createdCellCount(), qlonglong(pager.items().size()));
    }
    const Stats a = stats(first), b = stats(sixtieth), m = stats(perThousand);
    std::printf("\nappend and lay out one page of %d titles (%d runs)\n", kPageSize, repetitions);
    std::printf("  page 1 : min %7.1f  median %7.1f  max %7.1f us\n", a.min, a.median, a.max);
    std::printf("  page 60: min %7.1f  median %7.1f  max %7.1f us\n", b.min, b.median, b.max);
    std::printf("  ratio page 60 / page 1 (medians): %.2f  (min/min %.2f)\n", b.median / a.median, b.min / a.min);
    std::printf("memory held per 1,000 titles (list, grid, cells): min %.0f  median %.0f  max %.0f KiB\n", m.min,
                m.median, m.max);
    return 0;
}
