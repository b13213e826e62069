// The tap benchmark's peer: a plain libmpv client opening one address and drawing its first
// frame in software into a widget the size of the title page's player, in a fresh process.
// Prints the milliseconds from before mpv_create to the first frame drawn.
//
//   tap-bench-plain-mpv <address>

#include "components/player/MediaPlayer.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <cstdio>

namespace {

class PlainMpvView : public QWidget
{
public:
    QElapsedTimer clock;

    ~PlainMpvView() override
    {
        if (m_render)
            mpv_render_context_free(m_render);
        if (m_mpv)
            mpv_terminate_destroy(m_mpv);
    }

    bool open(const QByteArray &address)
    {
        std::setlocale(LC_NUMERIC, "C");
        clock.start();
        m_mpv = mpv_create();
        if (!m_mpv)
            return false;
        const QByteArray cache = QByteArray::number(components::MediaPlayer::defaultBufferSize);
        for (const char *off : {"config", "load-scripts", "ytdl", "osc", "load-stats-overlay", "load-osd-console",
                                "load-auto-profiles", "input-default-bindings", "input-vo-keyboard", "terminal",
                                "sub-auto", "audio-file-auto", "cover-art-auto", "autoload-files"})
            mpv_set_option_string(m_mpv, off, "no");
        mpv_set_option_string(m_mpv, "vo", "libmpv");
        mpv_set_option_string(m_mpv, "hwdec", "no");
        mpv_set_option_string(m_mpv, "ao", "null");
        mpv_set_option_string(m_mpv, "demuxer-max-bytes", cache.constData());
        mpv_set_option_string(m_mpv, "demuxer-max-back-bytes", cache.constData());
        if (mpv_initialize(m_mpv) < 0)
            return false;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&m_render, m_mpv, params) < 0)
            return false;
        mpv_set_wakeup_callback(
            m_mpv,
            [](void *self) {
                QMetaObject::invokeMethod(
                    static_cast<PlainMpvView *>(self), [view = static_cast<PlainMpvView *>(self)] { view->drain(); },
                    Qt::QueuedConnection);
            },
            this);
        mpv_render_context_set_update_callback(
            m_render,
            [](void *self) {
                QMetaObject::invokeMethod(
                    static_cast<PlainMpvView *>(self), [view = static_cast<PlainMpvView *>(self)] { view->render(); },
                    Qt::QueuedConnection);
            },
            this);
        const char *command[] = {"loadfile", address.constData(), nullptr};
        return mpv_command(m_mpv, command) >= 0;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_image.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(rect(), m_image);
    }

private:
    void drain()
    {
        while (m_mpv) {
            mpv_event *event = mpv_wait_event(m_mpv, 0);
            if (event->event_id == MPV_EVENT_NONE)
                break;
            if (event->event_id == MPV_EVENT_END_FILE
                && static_cast<mpv_event_end_file *>(event->data)->reason == MPV_END_FILE_REASON_ERROR) {
                std::fprintf(stderr, "libmpv could not open the address\n");
                ::_exit(3);
            }
        }
    }

    void render()
    {
        if (!m_render || !(mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME))
            return;
        const QSize size = this->size() * devicePixelRatioF();
        if (m_image.size() != size)
            m_image = QImage(size, QImage::Format_RGB32);
        int dims[2] = {size.width(), size.height()};
        char format[] = "bgr0";
        size_t stride = size_t(m_image.bytesPerLine());
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, dims},      {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, m_image.bits()},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_render(m_render, params) < 0)
            return;
        repaint();
        std::printf("%.3f\n", double(clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        ::_exit(0);
    }

    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    QImage m_image;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    QApplication application(argc, argv);
    PlainMpvView view;
    view.resize(375, 267);
    view.show();
    const QByteArray address = argv[1];
    QTimer::singleShot(0, &view, [&view, address] {
        if (!view.open(address))
            ::_exit(4);
    });
    QTimer::singleShot(20000, [] { ::_exit(5); });
    return application.exec();
}
