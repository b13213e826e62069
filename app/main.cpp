#include "app/AppDelegate.h"
#include "app/MallocArenas.h"
#include "resources/Images.h"

#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <future>
#include <thread>

namespace {

// The first text drawn makes Qt read the font configuration and list every installed font,
// which would otherwise all happen inside the first paint. A worker reads the configuration
// while the application object, then the shell, are built, and fills Qt's font database once the
// application object stands. The database is thread-safe and holds its lock while it fills, so
// the first layout waits for whatever is left rather than doing it again.
struct FontWorker
{
    std::promise<void> configured;
    std::promise<void> applicationBuilt;
    std::thread thread;
};

FontWorker &fontWorker()
{
    static FontWorker worker;
    return worker;
}

// Runs inside the construction of the application object, as early as Qt lets code run there,
// so that the reading overlaps the rest of that construction (the platform's plugin, the style).
void startFontWorker()
{
    FontWorker &worker = fontWorker();
    if (worker.thread.joinable())
        return;
    // The media player reads numbers in the C locale whatever the user's locale is (the
    // application object has just set the user's). Set before the worker starts: the locale
    // may not change under a running reader.
    std::setlocale(LC_NUMERIC, "C");
    worker.thread = std::thread([&worker, built = worker.applicationBuilt.get_future()] {
        platform::loadFontConfiguration();
        worker.configured.set_value();
        built.wait();
        QFontDatabase::families();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startFontWorker)

int main(int argc, char *argv[])
{
    // Before any thread starts: it sets the environment that fontconfig reads.
    platform::useApplicationFontConfiguration();
    limitMallocArenas();
    FontWorker &worker = fontWorker();
    std::future<void> configuration = worker.configured.get_future();
    platform::Application application(argc, argv);
    worker.applicationBuilt.set_value();

    QApplication::setApplicationName(QStringLiteral("Corvanta"));
    QApplication::setWindowIcon(resources::applicationIcon());

    AppDelegate delegate;
    const QStringList arguments = QApplication::arguments();
    delegate.setOpenOnLaunch(AppDelegate::screenToOpen(arguments));
    const bool asked = std::any_of(arguments.begin(), arguments.end(), [](const QString &argument) {
        return argument == QLatin1String("--open") || argument.startsWith(QLatin1String("--open="));
    });
    if (asked && !delegate.openOnLaunch())
        std::fprintf(stderr, "corvanta: --open takes one screen: live\n");
    application.setDelegate(&delegate);
    application.launch();
    // The shell is built; its first layout needs the fonts. Until the worker has read the
    // configuration it does not hold the font database, and a layout now would read the whole
    // configuration again on this thread (the database fills wherever it is first asked). Once
    // the worker holds it, the layout waits for the rest of the filling instead.
    configuration.wait();
    const int status = application.exec();
    worker.thread.join();
    return status;
}
