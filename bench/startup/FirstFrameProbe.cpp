// Loaded into a program with LD_PRELOAD: ends the program as soon as its first window has
// been drawn, so that the time from start to exit is the time to the first frame. Says on
// standard error when libmpv was loaded by then (the application loads it only with the first
// player).

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

bool libmpvLoaded()
{
    FILE *maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return false;
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps))
        found = std::strstr(line, "/libmpv.so") != nullptr;
    std::fclose(maps);
    return found;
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
                if (libmpvLoaded())
                    std::fputs("first-frame probe: libmpv is loaded at the first frame\n", stderr);
                // The paint is done and flushed once control is back in the event loop.
                QMetaObject::invokeMethod(
                    this, [] { ::_exit(0); }, Qt::QueuedConnection);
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
