// Loaded into a program with LD_PRELOAD: ends the program as soon as its first window has
// been drawn, so that the time from start to exit is the time to the first frame. Says on
// standard error which of libmpv and the web engine were loaded by then (the application
// loads each only when it is first needed).
//
// With FIRST_FRAME_PROBE_IDLE_MS set, the program instead goes on for that many milliseconds
// after its first frame and then prints its resident memory ("first-frame probe: idle rss
// <kB>") before it ends.

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstring>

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

long residentKb()
{
    FILE *status = std::fopen("/proc/self/status", "r");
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

class FirstFrameWatcher : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window()->isVisible()) {
                m_seen = true;
                if (mapped("/libmpv.so"))
                    std::fputs("first-frame probe: libmpv is loaded at the first frame\n", stderr);
                if (mapped("/libQt6WebEngineCore.so"))
                    std::fputs("first-frame probe: the web engine is loaded at the first frame\n", stderr);
                const int idleMs = qEnvironmentVariableIntValue("FIRST_FRAME_PROBE_IDLE_MS");
                if (idleMs > 0) {
                    QTimer::singleShot(idleMs, this, [] {
                        std::fprintf(stderr, "first-frame probe: idle rss %ld\n", residentKb());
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
    bool m_seen = false;
};

void installWatcher()
{
    auto *watcher = new FirstFrameWatcher;
    watcher->moveToThread(QCoreApplication::instance()->thread());
    QCoreApplication::instance()->installEventFilter(watcher);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWatcher)
