#pragma once

#include "components/player/MediaPlayer.h"
#include "components/player/MpvMediaPlayer.h"

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace playertest {

QString mediaPath(const QString &name);

// The shared player as the libmpv player (the real-media tests), or null when another is installed.
components::MpvMediaPlayer *mpvPlayer();

// Runs the event loop until `done` holds or `timeoutMs` of real time have passed (the media
// plays in real time); true when `done` held.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

// Records every notice of the player by name, with its argument.
class RecordingDelegate : public QObject, public components::MediaPlayerDelegate
{
    Q_OBJECT
public:
    struct Notice
    {
        QString name;
        QVariant arg;
    };
    QList<Notice> notices;

    // The names in order, leaving out the requests for preferences.
    QStringList names() const;
    int count(const QString &name) const;
    bool waitFor(const QString &name, int timeoutMs = 5000);
    // The state of the player as it was when a notice arrived, filled by a probe.
    std::function<void(const QString &)> probe;

    void setupManagerPreference(components::MediaPlayer *) override { add("setupManagerPreference", {}); }
    void setupPlayerPreference(components::MediaPlayer *) override { add("setupPlayerPreference", {}); }
    void didPrepared(components::MediaPlayer *, const QVariant &a) override { add("didPrepared", a); }
    void playbackComplete(components::MediaPlayer *, const QVariant &a) override { add("playbackComplete", a); }
    void error(components::MediaPlayer *, const QVariant &a) override { add("error", a); }
    void seekComplete(components::MediaPlayer *, const QVariant &a) override { add("seekComplete", a); }
    void notSeekable(components::MediaPlayer *, const QVariant &a) override { add("notSeekable", a); }
    void bufferingStart(components::MediaPlayer *, const QVariant &a) override { add("bufferingStart", a); }
    void bufferingUpdate(components::MediaPlayer *, const QVariant &a) override { add("bufferingUpdate", a); }
    void bufferingEnd(components::MediaPlayer *, const QVariant &a) override { add("bufferingEnd", a); }

private:
    void add(const QString &name, const QVariant &arg);
};

// A small HTTP server on a free loopback port serving the test clips from the media folder,
// with range requests; "?throttle=N" sends at most N bytes per second; "?noranges=1" answers
// every request with the whole file, as a server that ignores "Range" does.
class MediaServer
{
public:
    MediaServer();
    ~MediaServer();
    QString baseUrl() const;
    int port() const { return m_port; }
    // Requests for files of the media folder so far.
    int requests() const { return m_requests; }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::atomic<int> m_requests {0};
    std::thread m_thread;
    int m_port = 0;
};

} // namespace playertest
