#include "bench/support/PlainMpvClient.h"

#include "components/player/MediaPlayer.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QPainter>

#include <clocale>

PlainMpvClient::PlainMpvClient(QWidget *parent)
    : QWidget(parent)
{
}

PlainMpvClient::~PlainMpvClient()
{
    close();
}

void PlainMpvClient::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_image.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), m_image);
}

bool PlainMpvClient::open(const QString &file, bool paused)
{
    std::setlocale(LC_NUMERIC, "C");
    m_mpv = mpv_create();
    if (!m_mpv)
        return false;
    const QByteArray cache = QByteArray::number(components::MediaPlayer::defaultBufferSize);
    // What the component turns off because it changes the work done: configuration
    // files, built-in scripts, files opened beside the item.
    for (const char *off : {"config", "load-scripts", "ytdl", "osc", "load-stats-overlay", "load-osd-console",
                            "load-auto-profiles", "input-default-bindings", "input-vo-keyboard", "terminal",
                            "sub-auto", "audio-file-auto", "cover-art-auto", "autoload-files"})
        mpv_set_option_string(m_mpv, off, "no");
    mpv_set_option_string(m_mpv, "vo", "libmpv");
    mpv_set_option_string(m_mpv, "hwdec", "no");
    mpv_set_option_string(m_mpv, "ao", "null");
    mpv_set_option_string(m_mpv, "demuxer-max-bytes", cache.constData());
    mpv_set_option_string(m_mpv, "demuxer-max-back-bytes", cache.constData());
    mpv_set_option_string(m_mpv, "pause", paused ? "yes" : "no");
    if (mpv_initialize(m_mpv) < 0)
        return false;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&m_render, m_mpv, params) < 0)
        return false;
    mpv_set_wakeup_callback(
        m_mpv,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<PlainMpvClient *>(self), &PlainMpvClient::drain, Qt::QueuedConnection);
        },
        this);
    mpv_render_context_set_update_callback(
        m_render,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<PlainMpvClient *>(self), &PlainMpvClient::render, Qt::QueuedConnection);
        },
        this);
    if (clock)
        setUpMs = double(clock->nsecsElapsed()) / 1e6;
    const QByteArray path = file.toUtf8();
    const char *command[] = {"loadfile", path.constData(), nullptr};
    return mpv_command(m_mpv, command) >= 0;
}

void PlainMpvClient::setPaused(bool paused)
{
    int flag = paused ? 1 : 0;
    mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
}

void PlainMpvClient::close()
{
    if (m_render) {
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        mpv_render_context_free(m_render);
        m_render = nullptr;
    }
    if (m_mpv) {
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
    }
}

void PlainMpvClient::drain()
{
    while (m_mpv) {
        mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_FILE_LOADED && clock)
            loadedMs = double(clock->nsecsElapsed()) / 1e6;
        if (event->event_id == MPV_EVENT_END_FILE
            && static_cast<mpv_event_end_file *>(event->data)->reason == MPV_END_FILE_REASON_ERROR) {
            failed = true;
            emit failure();
        }
    }
}

void PlainMpvClient::render()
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
    ++frames;
    update();
    emit frameDrawn();
}

