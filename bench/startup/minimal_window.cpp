// The peer of the start-up benchmark: the least a Qt Widgets program does to show a window
// of the phone's size. With --text it also shows one line of Chinese in the application's
// typeface, so that it pays for setting up fonts as any window with text must. With --player
// it also does on a worker thread, once the window is shown, what the application does after its
// first frame so that a tap finds the player ready: loads libmpv, starts one instance and finds
// its audio output by opening a short silence, then keeps the instance (a peer for the resident
// memory at rest only).

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLibrary>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <mpv/client.h>

#include <cstring>

namespace {

// libmpv is opened at run time, as the application opens its player module.
void startPlayer()
{
    QLibrary library(QStringLiteral("mpv"), 2);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        qWarning("minimal window: libmpv could not be loaded: %s", qPrintable(library.errorString()));
        return;
    }
    const auto create = reinterpret_cast<decltype(&mpv_create)>(library.resolve("mpv_create"));
    const auto initialize = reinterpret_cast<decltype(&mpv_initialize)>(library.resolve("mpv_initialize"));
    const auto setOption = reinterpret_cast<decltype(&mpv_set_option_string)>(library.resolve("mpv_set_option_string"));
    const auto command = reinterpret_cast<decltype(&mpv_command)>(library.resolve("mpv_command"));
    const auto waitEvent = reinterpret_cast<decltype(&mpv_wait_event)>(library.resolve("mpv_wait_event"));
    if (!create || !initialize || !setOption || !command || !waitEvent)
        return;
    mpv_handle *mpv = create(); // kept to the end, as the application keeps its instance
    if (!mpv)
        return;
    setOption(mpv, "vo", "null");
    setOption(mpv, "idle", "yes");
    setOption(mpv, "pause", "yes");
    setOption(mpv, "demuxer", "lavf");
    setOption(mpv, "demuxer-lavf-format", "wav");
    if (initialize(mpv) < 0)
        return;
    // 64 samples of 8-bit silence at 8 kHz, as a WAV file in the address itself.
    QByteArray wav("RIFF");
    const auto le = [&wav](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.append(char((value >> (8 * i)) & 0xff));
    };
    wav.reserve(108);
    le(36 + 64, 4);
    wav.append("WAVEfmt ");
    le(16, 4);
    le(1, 2);
    le(1, 2);
    le(8000, 4);
    le(8000, 4);
    le(1, 2);
    le(8, 2);
    wav.append("data");
    le(64, 4);
    wav.append(QByteArray(64, char(0x80)));
    const QByteArray url = QByteArray("hex://") + wav.toHex();
    const char *load[] = {"loadfile", url.constData(), nullptr};
    if (command(mpv, load) < 0)
        return;
    for (;;) {
        const mpv_event *event = waitEvent(mpv, 5.0);
        if (event->event_id == MPV_EVENT_NONE || event->event_id == MPV_EVENT_END_FILE
            || event->event_id == MPV_EVENT_AUDIO_RECONFIG || event->event_id == MPV_EVENT_PLAYBACK_RESTART)
            break;
    }
    const char *stop[] = {"stop", nullptr};
    command(mpv, stop);
}

} // namespace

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
    // Starts the player on a worker once the window has painted, as the application does.
    struct AfterPaint : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !started) {
                started = true;
                QTimer::singleShot(0, [] {
                    QThreadPool::globalInstance()->start(startPlayer);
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
