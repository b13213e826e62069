// Loaded into a program with LD_PRELOAD: ends the program as soon as its first window has
// been drawn, so that the time from start to exit is the time to the first frame. Says on
// standard error which of libmpv, the web engine and Qt Network were loaded by then (the
// application loads each only when it is first needed, Qt Network on a worker thread).
//
// With FIRST_FRAME_PROBE_IDLE_MS set, the program instead goes on for that many milliseconds
// after its first frame and then prints its resident memory ("first-frame probe: idle rss
// <kB>", and "children rss <kB> in <n> processes" for the processes it started, such as the
// web engine's) before it ends.
//
// With FIRST_FRAME_PROBE_SETTLE_MS set, it instead waits for the window to settle: it ends once
// nothing has been drawn for that many milliseconds and says when the last frame before that quiet
// was drawn ("first-frame probe: settled frame at <ms>"), in milliseconds since the moment in
// FIRST_FRAME_PROBE_T0 (the starter's CLOCK_MONOTONIC in nanoseconds when it started the program).
// That is the first frame after which nothing moves any more. It also says when the window first
// looked as it does in that settled frame ("first-frame probe: first frame as settled at <ms>"),
// comparing the window's drawn pixels frame by frame: the first frame that shows everything the
// window came to show, pictures included, even when something moves over it for a while later.
// FIRST_FRAME_PROBE_TRACE set as well names every widget painted, and when, and
// FIRST_FRAME_PROBE_LOOKS=<folder> keeps a picture of each new look there.

#include <QBackingStore>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QHashFunctions>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

bool mapped(const char *name)
{
    FILE *maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return false;
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps))
        found = std::strstr(line, name) != nullptr;
    std::fclose(maps);
    return found;
}

long residentKb(const char *statusPath = "/proc/self/status")
{
    FILE *status = std::fopen(statusPath, "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb;
}

// The resident memory of every process descended from this one, and how many there are.
std::pair<long, int> descendantsKb()
{
    std::map<long, long> parentOf;
    if (DIR *proc = ::opendir("/proc")) {
        while (const dirent *entry = ::readdir(proc)) {
            const long pid = std::strtol(entry->d_name, nullptr, 10);
            if (pid <= 0)
                continue;
            char path[64];
            std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
            FILE *stat = std::fopen(path, "r");
            if (!stat)
                continue;
            char line[1024] = {};
            const bool read = std::fgets(line, sizeof line, stat) != nullptr;
            std::fclose(stat);
            // The parent follows the command's closing parenthesis and the state.
            const char *close = read ? std::strrchr(line, ')') : nullptr;
            long parent = 0;
            if (close && std::sscanf(close + 1, " %*c %ld", &parent) == 1)
                parentOf[pid] = parent;
        }
        ::closedir(proc);
    }
    std::set<long> family {long(::getpid())};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &[pid, parent] : parentOf)
            if (family.count(parent) && family.insert(pid).second)
                grew = true;
    }
    long kb = 0;
    int count = 0;
    for (long pid : family) {
        if (pid == long(::getpid()))
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/status", pid);
        const long rss = residentKb(path);
        if (rss > 0) {
            kb += rss;
            ++count;
        }
    }
    return {kb, count};
}

// With FIRST_FRAME_PROBE_SMAPS set to a file name, the memory map with each mapping's resident
// size is copied there at the idle point, to see where the memory goes.
void copySmaps()
{
    const QByteArray target = qgetenv("FIRST_FRAME_PROBE_SMAPS");
    if (target.isEmpty())
        return;
    FILE *in = std::fopen("/proc/self/smaps", "r");
    FILE *out = std::fopen(target.constData(), "w");
    char buffer[65536];
    size_t n = 0;
    while (in && out && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, n, out);
    if (in)
        std::fclose(in);
    if (out)
        std::fclose(out);
}

long long monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

class FirstFrameWatcher : public QObject
{
public:
    FirstFrameWatcher()
    {
        m_settleMs = qEnvironmentVariableIntValue("FIRST_FRAME_PROBE_SETTLE_MS");
        // FIRST_FRAME_PROBE_LOOKS=<folder> keeps each new look there (look-<n>.png).
        m_looksFolder = qEnvironmentVariable("FIRST_FRAME_PROBE_LOOKS");
        m_quiet.setSingleShot(true);
        QObject::connect(&m_quiet, &QTimer::timeout, this, [this] {
            const long long start = qgetenv("FIRST_FRAME_PROBE_T0").toLongLong();
            std::fprintf(stderr, "first-frame probe: settled frame at %.3f\n", double(m_lastDrawn - start) / 1e6);
            if (!m_looks.empty()) {
                const size_t settled = m_looks.back().pixels;
                for (const Look &look : m_looks)
                    if (look.pixels == settled) {
                        std::fprintf(stderr, "first-frame probe: first frame as settled at %.3f\n",
                                     double(look.at - start) / 1e6);
                        break;
                    }
            }
            std::fflush(stderr);
            ::_exit(0);
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_settleMs > 0 && event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window()->isVisible() && qEnvironmentVariableIsSet("FIRST_FRAME_PROBE_TRACE"))
                std::fprintf(stderr, "first-frame probe: paint of %s at %.3f\n", watched->metaObject()->className(),
                             double(monotonicNs() - qgetenv("FIRST_FRAME_PROBE_T0").toLongLong()) / 1e6);
            if (widget && widget->window()->isVisible() && !m_frameNoted) {
                // The paint is done and flushed once control is back in the event loop.
                m_frameNoted = true;
                QMetaObject::invokeMethod(
                    this,
                    [this, window = QPointer<QWidget>(widget->window())] {
                        m_frameNoted = false;
                        m_lastDrawn = monotonicNs();
                        noteLook(window);
                        m_quiet.start(m_settleMs);
                    },
                    Qt::QueuedConnection);
            }
            return false;
        }
        if (!m_seen && event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window()->isVisible()) {
                m_seen = true;
                if (mapped("/libmpv.so"))
                    std::fputs("first-frame probe: libmpv is loaded at the first frame\n", stderr);
                if (mapped("/libQt6WebEngineCore.so"))
                    std::fputs("first-frame probe: the web engine is loaded at the first frame\n", stderr);
                if (mapped("/libQt6Network.so"))
                    std::fputs("first-frame probe: QtNetwork is loaded at the first frame\n", stderr);
                const int idleMs = qEnvironmentVariableIntValue("FIRST_FRAME_PROBE_IDLE_MS");
                if (idleMs > 0) {
                    QTimer::singleShot(idleMs, this, [] {
                        copySmaps();
                        std::fprintf(stderr, "first-frame probe: idle rss %ld\n", residentKb());
                        if (const auto [kb, count] = descendantsKb(); count > 0)
                            std::fprintf(stderr, "first-frame probe: children rss %ld in %d processes\n", kb, count);
                        std::fflush(stderr);
                        ::_exit(0);
                    });
                } else {
                    // The paint is done and flushed once control is back in the event loop.
                    QMetaObject::invokeMethod(
                        this, [] { ::_exit(0); }, Qt::QueuedConnection);
                }
            }
        }
        return false;
    }

private:
    // What the window shows after a frame: its drawn pixels, hashed (the raster backing store's image).
    void noteLook(QWidget *window)
    {
        QBackingStore *store = window ? window->backingStore() : nullptr;
        QPaintDevice *device = store ? store->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return;
        const auto *image = static_cast<const QImage *>(device);
        const size_t pixels = qHashBits(image->constBits(), size_t(image->sizeInBytes()));
        if (m_looks.empty() || m_looks.back().pixels != pixels) {
            m_looks.push_back({m_lastDrawn, pixels});
            if (!m_looksFolder.isEmpty())
                image->save(
                    QStringLiteral("%1/look-%2.png").arg(m_looksFolder).arg(m_looks.size(), 3, 10, QLatin1Char('0')));
        }
    }

    struct Look
    {
        long long at;
        size_t pixels;
    };
    std::vector<Look> m_looks;
    QString m_looksFolder;
    bool m_frameNoted = false;
    bool m_seen = false;
    int m_settleMs = 0;
    long long m_lastDrawn = 0;
    QTimer m_quiet;
};

void installWatcher()
{
    auto *watcher = new FirstFrameWatcher;
    watcher->moveToThread(QCoreApplication::instance()->thread());
    QCoreApplication::instance()->installEventFilter(watcher);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWatcher)
