#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QWidget>

struct mpv_handle;
struct mpv_render_context;

// The minimal libmpv client the benchmarks compare the player with: one handle, the software
// renderer drawing into a buffer the size of the widget, wake-ups and render updates handed to
// the main thread. Options as the player's where they change the work done (configuration files,
// built-in scripts and files opened beside the item off; the player's buffer; no sound).
class PlainMpvClient : public QWidget
{
    Q_OBJECT
public:
    explicit PlainMpvClient(QWidget *parent = nullptr);
    ~PlainMpvClient() override;

    quint64 frames = 0;
    bool failed = false;
    // When set: setUpMs (handle ready, before loadfile) and loadedMs (file loaded) read it.
    QElapsedTimer *clock = nullptr;
    double setUpMs = 0, loadedMs = 0;

    // Opens `address` (a file or a URL), paused or playing; false when libmpv would not.
    bool open(const QString &address, bool paused);
    void setPaused(bool paused);
    void close();

signals:
    void frameDrawn();
    void failure();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void drain();
    void render();

    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    QImage m_image;
};
