#include "AppDelegate.h"
#include "Images.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/Application.h"

#include <QApplication>

#include <clocale>

int main(int argc, char *argv[])
{
    platform::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvanta"));
    QApplication::setWindowIcon(resources::applicationIcon());
    // The media player reads numbers in the C locale whatever the user's locale is.
    std::setlocale(LC_NUMERIC, "C");

    AppDelegate delegate;
    application.setDelegate(&delegate);
    return application.exec();
}
