#include "components/player/MediaPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace components {

namespace {

// Stands in when the libmpv module cannot be loaded: it cannot be set up, so the player views
// report that the player could not be created; everything else does nothing.
class UnavailableMediaPlayer : public MediaPlayer
{
public:
    void setBufferSize(qint64 bytes) override
    {
        if (bytes > 0)
            m_bufferSize = bytes;
    }
    qint64 bufferSize() const override { return m_bufferSize; }
    void setAudioOutput(const QString &) override {}
    bool setupPlayer(QWidget *, MediaPlayerDelegate *) override { return false; }
    void unSetupPlayer() override {}
    bool isSetUp() const override { return false; }
    QWidget *carrierView() const override { return nullptr; }
    void setDataSource(const QUrl &) override {}
    void setDataSegmentsSource(const QString &, const QStringList &) override {}
    void prepareAsync() override {}
    void start() override {}
    void pause() override {}
    bool isPlaying() const override { return false; }
    bool isPrepared() const override { return false; }
    void seekTo(qint64) override {}
    qint64 getCurrentPosition() const override { return 0; }
    qint64 getDuration() const override { return 0; }
    int getBufferProgress() const override { return 100; }
    void setVideoFillMode(int mode) override { m_fillMode = mode; }
    int videoFillMode() const override { return m_fillMode; }
    void setVolume(double volume) override { m_volume = qBound(0.0, volume, 1.0); }
    double volume() const override { return m_volume; }
    void reset() override {}

private:
    qint64 m_bufferSize = defaultBufferSize;
    int m_fillMode = VideoFillModeFit;
    double m_volume = 1.0;
};

using MakePlayer = MediaPlayer *(*)();

// The module's factory function: the module next to the executable, else the one of the build.
MakePlayer loadModule()
{
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates
            << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(CORVANTA_PLAYER_MODULE_NAME));
    candidates << QStringLiteral(CORVANTA_PLAYER_MODULE_FALLBACK);
    for (const QString &path : candidates) {
        // Kept loaded for the life of the process (a QLibrary does not unload on destruction).
        QLibrary library(path);
        if (!library.load()) {
            qInfo("media player module: %s", qPrintable(library.errorString()));
            continue;
        }
        if (auto make = reinterpret_cast<MakePlayer>(library.resolve("corvanta_make_media_player")))
            return make;
        qWarning("media player module %s has no player", qPrintable(path));
    }
    return nullptr;
}

} // namespace

// The production player is the libmpv one, from its module, loaded here on first use so that
// the application starts without libmpv and its dependencies.
MediaPlayer *makeProductionMediaPlayer()
{
    if (const MakePlayer make = loadModule())
        if (MediaPlayer *player = make())
            return player;
    qWarning("media player unavailable: the libmpv player module could not be loaded");
    return new UnavailableMediaPlayer();
}

} // namespace components
