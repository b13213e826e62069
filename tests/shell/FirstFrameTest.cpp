// What the application's first frame costs: neither the web engine nor libmpv is in the process
// when the window is first drawn (each is loaded as a module when it is first needed).

#include "tests/shell/ShellFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QWidget>

namespace {

// The libraries of the process whose file name starts with one of `names`.
QStringList mappedLibraries(const QStringList &names)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line.mid(line.indexOf('/')));
        const QString file = path.section(QLatin1Char('/'), -1);
        for (const QString &name : names)
            if (file.startsWith(name) && !found.contains(name))
                found << name;
    }
    return found;
}

const QStringList kDeferred {QStringLiteral("libQt6WebEngineCore.so"), QStringLiteral("libQt6WebEngineWidgets.so"),
                             QStringLiteral("libmpv.so")};

// Notes the libraries loaded when the first widget of a shown window paints.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!painted && event->type() == QEvent::Paint && widget && widget->window()->isVisible()) {
            painted = true;
            loaded = mappedLibraries(kDeferred);
        }
        return false;
    }
    bool painted = false;
    QStringList loaded;
};

} // namespace

TEST_F(ShellFixture, TheFirstFrameComesWithoutTheWebEngineOrLibmpv)
{
    // Another test of this process may have shown a page or played a title already. (Without
    // the modules, the libraries in the process are linked to it, as they are to the application.)
    const QStringList modules
        = mappedLibraries({QStringLiteral("corvanta-web-view.so"), QStringLiteral("corvanta-mpv-player.so")});
    if (!modules.isEmpty())
        GTEST_SKIP() << "loaded by an earlier test: " << modules.join(QLatin1Char(' ')).toStdString();
    FirstPaint watcher;
    qApp->installEventFilter(&watcher);
    launch();
    QElapsedTimer timer;
    timer.start();
    while (!watcher.painted && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        clock->advance(0);
    }
    qApp->removeEventFilter(&watcher);
    ASSERT_TRUE(watcher.painted);
    EXPECT_TRUE(watcher.loaded.isEmpty()) << watcher.loaded.join(QLatin1Char(' ')).toStdString();
}
