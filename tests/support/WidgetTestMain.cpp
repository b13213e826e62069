#include "components/imageloader/ImageLoader.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

// The main() of the widget test binaries: an application object on the offscreen platform and a
// fresh container for the whole run.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing may land in the user's real container, whatever a test forgets.
    QTemporaryDir home;
    qputenv("CORVANTA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Work on other threads ends while the application object still fully exists.
    components::ImageLoader::releaseShared();
    QThreadPool::globalInstance()->waitForDone(60000);
    return result;
}
