// The peer of the start-up benchmark: the least a Qt Widgets program does to show a window
// of the phone's size. With --text it also shows one line of Chinese in the application's
// typeface, so that it pays for setting up fonts as any window with text must. With --player
// it also loads libmpv on a worker thread once the window is shown, as the application loads
// its player module after its first frame (a peer for the resident memory at rest only).

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLibrary>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(375, 667);
    bool player = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--text") == 0) {
            auto *label = new QLabel(QStringLiteral("推荐"), &window);
            QFont font(QStringLiteral("WenQuanYi Micro Hei"));
            font.setPixelSize(17);
            label->setFont(font);
            label->move(20, 20);
        } else if (std::strcmp(argv[i], "--player") == 0) {
            player = true;
        }
    }
    // Loads libmpv on a worker once the window has painted, as the application loads its module.
    struct AfterPaint : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !started) {
                started = true;
                QTimer::singleShot(0, [] {
                    QThreadPool::globalInstance()->start([] {
                        QLibrary mpv(QStringLiteral("mpv"), 2);
                        if (!mpv.load())
                            qWarning("minimal window: libmpv could not be loaded: %s", qPrintable(mpv.errorString()));
                    });
                });
            }
            return false;
        }
        bool started = false;
    } afterPaint;
    if (player)
        window.installEventFilter(&afterPaint);
    window.show();
    return QApplication::exec();
}
