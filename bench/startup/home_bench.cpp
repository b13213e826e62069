// Home screen start-up benchmark. Every figure is a fresh process of this program running the
// application's own launch (the same application object and tab shell as corvanta), timed from
// process start to the frame in question, alternately and several times:
//
//   shell    an empty container and no service: the first frame of the bare shell (the peer);
//   offline  a container holding the home archives, service stopped: the first frame whose
//            home list shows the archived sections;
//   online   the same container with the local service running: the first frame after all
//            five home replies have been handled.
//   first    a first run: an empty container, the local service running (so the disclaimer is
//            shown), to the same frame; its peer is a later run without archives (a container
//            holding only the agreement to the disclaimer).
//
// In the same run it times getUid and the five home requests straight over HTTP, and it scrolls
// the home list from top to bottom with its posters loaded, reporting the longest frame.
//
//   corvanta-home-bench [runs]
//
// With HOME_BENCH_FRAMES set, every scrolling child also prints each step's time, split into
// placing the rows and painting the window.
//
// Each figure is given twice: to the end of the process, as the parent sees it, and to the
// moment the child leaves after its frame, on the child's own clock against the moment the
// parent started it. The second leaves out the process's teardown, which waits for whatever
// the child's threads are in the middle of (a disk sync of an archive, say).
//
// With HOME_BENCH_TIMELINE set, every online child
// prints its timeline (milliseconds from process start: requests sent and answered, replies
// decoded and handled, frames drawn, slow set-up steps), and the figures are followed by the
// median of each step over the runs.

#include "bench/support/EventWait.h"
#include "bench/support/LaunchedApplication.h"

#include "catalogue/CacheArchive.h"
#include "catalogue/HomeScreenModel.h"
#include "catalogue/RecommendViewController.h"
#include "components/imageloader/ImageLoader.h"
#include "server/CatalogueServer.h"
#include "service/AppSettings.h"
#include "service/KVRNetdata.h"
#include "service/TextUtilities.h"

#include "platform/foundation/Timeline.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QWidget>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

struct Figures
{
    std::vector<double> values;
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double max() const { return *std::max_element(values.begin(), values.end()); }
    double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    void print(const char *name) const
    {
        std::printf("%-44s min %7.1f  median %7.1f  max %7.1f ms\n", name, min(), median(), max());
    }
};

// ---- The timeline ----

const char kStartClock[] = "HOME_BENCH_T0"; // the parent's clock when it started the child

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 g_childStart = 0;

double sinceChildStart()
{
    return double(monotonicNs() - g_childStart) / 1e6;
}

// Writes each mark to standard error as "<ms since the parent started this child> <event> <detail>".
void printMark(QByteArrayView event, QByteArrayView detail)
{
    static std::mutex lock;
    const double ms = sinceChildStart();
    const std::lock_guard<std::mutex> guard(lock);
    std::fprintf(stderr, "%8.2f %.*s%s%.*s\n", ms, int(event.size()), event.data(), detail.isEmpty() ? "" : " ",
                 int(detail.size()), detail.data());
}

// ---- The child: the application, ended at the frame the mode waits for ----

// Ends the process once the watched widget has painted after `ready` holds.
class FrameWatcher : public QObject
{
public:
    std::function<bool()> ready;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && platform::Timeline::enabled())
            platform::Timeline::mark("frame");
        if (!m_done && event->type() == QEvent::Paint && ready && ready()) {
            m_done = true;
            platform::Timeline::mark("drawn");
            // With HOME_BENCH_AT_PAINT the child's time is the moment its frame began to paint,
            // whatever runs between the paint and the exit queued here.
            const double paintAt = qEnvironmentVariableIsSet("HOME_BENCH_AT_PAINT") ? sinceChildStart() : -1;
            QMetaObject::invokeMethod(
                this,
                [paintAt] {
                    platform::Timeline::mark("exit");
                    std::printf("%.3f\n", paintAt >= 0 ? paintAt : sinceChildStart());
                    std::fflush(stdout);
                    ::_exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_done = false;
};

int child(int argc, char **argv, const QString &mode)
{
    g_childStart = qEnvironmentVariable(kStartClock).toLongLong();
    if (qEnvironmentVariableIsSet("HOME_BENCH_TIMELINE")) {
        platform::Timeline::setSink(&printMark);
        platform::Timeline::mark("main");
    }
    LaunchedApplication launched(argc, argv);
    platform::Application &application = launched.application;
    RecommendViewController *home = launched.home;
    if (!home)
        return 2;
    auto *watcher = new FrameWatcher;
    int replies = 0;
    QObject::connect(home, &RecommendViewController::homeReplyHandled, [&](const QString &method) {
        platform::Timeline::mark("handled", method.toUtf8());
        ++replies;
        if (replies == 5)
            home->view()->update();
    });
    if (mode == QLatin1String("shell"))
        watcher->ready = [] { return true; };
    else if (mode == QLatin1String("offline"))
        watcher->ready = [home] { return home->tableview() && !home->tableview()->visibleCells().empty(); };
    else if (mode == QLatin1String("online") || mode == QLatin1String("first"))
        watcher->ready = [&replies] { return replies >= 5; };
    else if (mode == QLatin1String("scroll"))
        watcher->ready = {};
    qApp->installEventFilter(watcher);

    if (mode == QLatin1String("archive")) {
        // Prepares the archived container: the five replies, then the archives the home writes
        // in the background (the other modes leave at their frame, which may be before those
        // writes land, and an offline start without them never shows a list).
        const QStringList archives {QString::fromLatin1(HomeScreenModel::kAdsArchive),
                                    QString::fromLatin1(HomeScreenModel::kSectionsArchive)};
        auto written = [&] {
            return std::all_of(archives.begin(), archives.end(),
                               [](const QString &name) { return QFile::exists(CacheArchive::pathFor(name)); });
        };
        benchwait::waitUntil([&] { return replies >= 5 && written(); }, 20000);
        std::printf("%d\n", written() ? 1 : 0);
        std::fflush(stdout);
        ::_exit(written() ? 0 : 3);
    }
    if (mode == QLatin1String("scroll")) {
        // Wait for the replies, scroll through once so that every row asks for its posters,
        // wait until they are all loaded, then scroll from top to bottom drawing each step at
        // once, and report the longest step.
        auto settle = [&] {
            benchwait::waitUntil([&] { return replies >= 5 && components::ImageLoader::shared()->pendingCount() == 0; },
                                 20000);
            benchwait::idle(100);
        };
        settle();
        platform::TableView *list = home->tableview();
        const qreal end = list->maximumContentOffset().y();
        std::vector<std::pair<double, double>> parts; // placing the rows, painting
        auto pass = [&](std::vector<double> *frames) {
            QElapsedTimer frame;
            for (qreal y = 0; y <= end; y += 12) {
                frame.start();
                list->setContentOffset(QPointF(0, y));
                const qint64 placed = frame.nsecsElapsed();
                application.keyWindow()->repaint();
                const qint64 painted = frame.nsecsElapsed();
                QCoreApplication::processEvents();
                if (frames) {
                    frames->push_back(double(frame.nsecsElapsed()) / 1e6);
                    parts.push_back({double(placed) / 1e6, double(painted - placed) / 1e6});
                }
            }
        };
        pass(nullptr);
        settle();
        std::vector<double> frames;
        pass(&frames);
        if (qEnvironmentVariableIsSet("HOME_BENCH_FRAMES"))
            for (size_t i = 0; i < frames.size(); ++i)
                std::fprintf(stderr, "frame at %4zu: %6.3f ms (placing %.3f, painting %.3f)\n", i * 12, frames[i],
                             parts[i].first, parts[i].second);
        std::printf("%.3f\n", *std::max_element(frames.begin(), frames.end()));
        std::fflush(stdout);
        ::_exit(0);
    }
    return application.exec();
}

// ---- The parent ----

// Milliseconds to the end of the child; `left` gets the moment it left after its frame.
double runChild(const QString &mode, const QString &home, const QString &service, QString *output = nullptr,
                QString *timeline = nullptr, double *left = nullptr, bool atPaint = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (atPaint)
        env.insert(QStringLiteral("HOME_BENCH_AT_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("CORVANTA_HOME"), home);
    env.insert(QStringLiteral("CORVANTA_SERVICE"), service);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    env.insert(QLatin1String(kStartClock), QString::number(monotonicNs()));
    process.setProcessEnvironment(env);
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        std::fprintf(stderr, "a %s child ended with %d: %s\n", qPrintable(mode), process.exitCode(),
                     process.readAllStandardError().right(400).constData());
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    if (output)
        *output = out;
    if (left) {
        bool ok = false;
        *left = out.toDouble(&ok);
        if (!ok) {
            std::fprintf(stderr, "a %s child gave no time: \"%s\"\n", qPrintable(mode), qPrintable(out.left(200)));
            return -1;
        }
    }
    if (timeline)
        *timeline = QString::fromLocal8Bit(process.readAllStandardError());
    return ms;
}

// The steps of the online children's timelines, each step named by its event, its detail and
// how many times that pair came before it in the same run ("frame #3").
struct Timelines
{
    QStringList order;
    QMap<QString, std::vector<double>> times;

    void add(const QString &text, double exitMs)
    {
        QMap<QString, int> seen;
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString trimmed = line.trimmed();
            const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
            bool ok = false;
            const double ms = trimmed.left(space).toDouble(&ok);
            if (!ok || space < 0)
                continue;
            QString step = trimmed.mid(space + 1);
            const int n = seen[step]++;
            if (n > 0)
                step += QStringLiteral(" #%1").arg(n + 1);
            if (!times.contains(step))
                order.append(step);
            times[step].push_back(ms);
        }
        const QString end = QStringLiteral("process ended");
        if (!times.contains(end))
            order.append(end);
        times[end].push_back(exitMs);
    }

    void print() const
    {
        std::printf("timeline of the online home (ms from process start; runs that reached the step):\n");
        std::vector<std::pair<double, QString>> rows;
        for (const QString &step : order) {
            Figures f {times[step]};
            rows.push_back({f.median(),
                            QStringLiteral("  %1 %2 %3  (%4)  %5")
                                .arg(f.min(), 7, 'f', 1)
                                .arg(f.median(), 7, 'f', 1)
                                .arg(f.max(), 7, 'f', 1)
                                .arg(f.values.size(), 2)
                                .arg(step)});
        }
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::printf("      min  median     max  runs\n");
        for (const auto &row : rows)
            std::printf("%s\n", qPrintable(row.second));
    }
};

// One request straight over HTTP: form post, reply read whole. Milliseconds.
double post(QNetworkAccessManager &net, const QString &base, const char *endpoint, const RequestParameters &fields)
{
    QUrlQuery form;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        form.addQueryItem(it.key(), QString::fromUtf8(QUrl::toPercentEncoding(it.value())));
    QNetworkRequest request(QUrl(base + QStringLiteral("/TundraStage/API/") + QLatin1String(endpoint)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = net.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->readAll();
    reply->deleteLater();
    return double(timer.nsecsElapsed()) / 1e6;
}

// getUid, then the five home requests together; (getUid, slowest of the five).
std::pair<double, double> serviceTimes(QNetworkAccessManager &net, const QString &base)
{
    const QString device = TextUtilities::DeviceIdentifier().value_or(QStringLiteral("bench"));
    const double uid
        = post(net, base, "user", KVRNetdata::parametersOf(RequestKind::UserWithDevice, {device, QStringLiteral("1")}));
    const QString u = QStringLiteral("1");
    const std::pair<const char *, RequestParameters> five[] = {
        {"recommend", KVRNetdata::parametersOf(RequestKind::HomeAd, {u, u})},
        {"recommend", KVRNetdata::parametersOf(RequestKind::HomeType, {u, u})},
        {"user", KVRNetdata::parametersOf(RequestKind::HotSearch, {u, u})},
        {"other", KVRNetdata::parametersOf(RequestKind::Notice, {u, u})},
        {"recommend", KVRNetdata::parametersOf(RequestKind::Spread, {u, u})},
    };
    double slowest = 0;
    QList<QNetworkReply *> replies;
    QElapsedTimer timer;
    timer.start();
    int open = 0;
    QEventLoop loop;
    for (const auto &[endpoint, fields] : five) {
        QUrlQuery form;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            form.addQueryItem(it.key(), QString::fromUtf8(QUrl::toPercentEncoding(it.value())));
        QNetworkRequest request(QUrl(base + QStringLiteral("/TundraStage/API/") + QLatin1String(endpoint)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *reply = net.post(request, form.toString(QUrl::FullyEncoded).toUtf8());
        ++open;
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e6);
            reply->readAll();
            reply->deleteLater();
            if (--open == 0)
                loop.quit();
        });
    }
    loop.exec();
    return {uid, slowest};
}

void copyTree(const QString &from, const QString &to)
{
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            QDir().mkpath(target);
            copyTree(entry.filePath(), target);
        } else {
            QFile::copy(entry.filePath(), target);
        }
    }
}

// The machine's load average over the last minute, as the figures are read against it.
} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLatin1(argv[2]));

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;

    corvanta::server::CatalogueServer service;
    if (service.start() < 0) {
        std::fprintf(stderr, "the local service did not start: %s\n", service.lastError().c_str());
        return 1;
    }
    const QString online = QString::fromStdString(service.baseUrl());
    corvanta::server::CatalogueServer closed;
    closed.start();
    const QString offline = QString::fromStdString(closed.baseUrl());
    closed.stop(); // nothing listens there any more

    // The archived home: one online start in a container where the disclaimer was agreed to.
    QTemporaryDir archived;
    qputenv("CORVANTA_HOME", archived.path().toUtf8());
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    if (runChild(QStringLiteral("archive"), archived.path(), online) < 0
        || runChild(QStringLiteral("online"), archived.path(), online) < 0) {
        std::fprintf(stderr, "the home did not come up\n");
        return 1;
    }
    QNetworkAccessManager net;
    serviceTimes(net, online); // warm-up

    // The agreement alone, copied into a fresh container for each later run without archives.
    QTemporaryDir agreedOnly;
    qputenv("CORVANTA_HOME", agreedOnly.path().toUtf8());
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));

    std::printf("load average at start: %s\n", qPrintable(benchwait::loadAverage()));
    Figures shell, cached, live, uid, slowest, sum;
    Figures shellLeft, cachedLeft, liveLeft, sumLeft; // to the moment the child left
    const bool withTimeline = qEnvironmentVariableIsSet("HOME_BENCH_TIMELINE");
    Timelines timelines;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir empty;
        double left = 0;
        shell.values.push_back(runChild(QStringLiteral("shell"), empty.path(), offline, nullptr, nullptr, &left));
        shellLeft.values.push_back(left);
        cached.values.push_back(runChild(QStringLiteral("offline"), archived.path(), offline, nullptr, nullptr, &left));
        cachedLeft.values.push_back(left);
        QString steps;
        live.values.push_back(runChild(QStringLiteral("online"), archived.path(), online, nullptr,
                                       withTimeline ? &steps : nullptr, &left));
        liveLeft.values.push_back(left);
        if (withTimeline && live.values.back() >= 0) {
            std::printf("run %d:\n%s%8.2f process ended\n", i + 1, qPrintable(steps), live.values.back());
            timelines.add(steps, live.values.back());
        }
        const auto [u, s] = serviceTimes(net, online);
        uid.values.push_back(u);
        slowest.values.push_back(s);
        sum.values.push_back(shell.values.back() + u + s);
        sumLeft.values.push_back(shellLeft.values.back() + u + s);
    }
    // A first run builds the disclaimer's page (and starts the web engine) right after the home's
    // frame, before the exit the child queues at that frame: these two are timed to the frame's
    // paint on the child's clock.
    Figures first, later;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir empty;
        double at = -1;
        if (runChild(QStringLiteral("first"), empty.path(), online, nullptr, nullptr, &at, true) < 0)
            at = -1;
        first.values.push_back(at);
        QTemporaryDir agreed;
        copyTree(agreedOnly.path(), agreed.path());
        if (runChild(QStringLiteral("online"), agreed.path(), online, nullptr, nullptr, &at, true) < 0)
            at = -1;
        later.values.push_back(at);
    }
    for (const Figures *f : {&shell, &cached, &live, &first, &later})
        if (std::find(f->values.begin(), f->values.end(), -1.0) != f->values.end()) {
            std::fprintf(stderr, "a run did not reach its frame\n");
            return 1;
        }
    shell.print("bare shell, first frame");
    cached.print("home from the archives, service stopped");
    live.print("home with all five replies drawn");
    first.print("first run (disclaimer), paint of the five replies");
    later.print("later run, no archives, paint of the five replies");
    uid.print("getUid over HTTP");
    slowest.print("slowest of the five home requests over HTTP");
    std::printf("ratio offline home / bare shell: %.2f (aim <= 1.3)\n", cached.median() / shell.median());
    std::printf("ratio online home / (bare shell + getUid + slowest request): %.2f (aim <= 1.3)\n",
                live.median() / sum.median());
    std::printf("ratio first run / later run without archives: %.2f (aim: 1)\n", first.median() / later.median());
    std::printf("to the moment the child left after its frame (no process teardown):\n");
    shellLeft.print("bare shell, first frame");
    cachedLeft.print("home from the archives, service stopped");
    liveLeft.print("home with all five replies drawn");
    std::printf("ratio offline home / bare shell: %.2f (aim <= 1.3)\n", cachedLeft.median() / shellLeft.median());
    std::printf("ratio online home / (bare shell + getUid + slowest request): %.2f (aim <= 1.3)\n",
                liveLeft.median() / sumLeft.median());
    if (withTimeline)
        timelines.print();

    Figures scroll;
    for (int i = 0; i < std::max(3, runs); ++i) {
        QString out;
        if (runChild(QStringLiteral("scroll"), archived.path(), online, &out) < 0)
            continue;
        scroll.values.push_back(out.toDouble());
    }
    if (!scroll.values.empty())
        scroll.print("longest frame scrolling the home list");
    std::printf("load average at end: %s\n", qPrintable(benchwait::loadAverage()));
    return 0;
}
