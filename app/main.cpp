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

int main(int argc, char *argv[])
{
    // Before any thread starts: it sets the environment that fontconfig reads.
    platform::useApplicationFontConfiguration();
    limitMallocArenas();
    platform::Application application(argc, argv);
    // The media player reads numbers in the C locale whatever the user's locale is. Set
    // before the font worker below starts: the locale may not change under a running reader.
    std::setlocale(LC_NUMERIC, "C");

    // The first text drawn makes Qt read the font configuration and list every installed
    // font, which would otherwise all happen inside the first paint. A worker reads the
    // configuration and fills the font database while the application object and the shell
    // are built; the database is thread-safe and holds its lock while it fills, so the first
    // paint waits for whatever is left rather than doing it again.
    std::promise<void> configured;
    std::future<void> configuration = configured.get_future();
    std::thread fontDatabase([&configured] {
        platform::loadFontConfiguration();
        configured.set_value();
        QFontDatabase::families();
    });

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
    fontDatabase.join();
    return status;
}
