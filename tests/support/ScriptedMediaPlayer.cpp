#include "tests/support/ScriptedMediaPlayer.h"

#include "platform/ui/Scheduler.h"

#include <algorithm>

namespace testsupport {

using components::MediaPlayerDelegate;

ScriptedMediaPlayer::ScriptedMediaPlayer() = default;

ScriptedMediaPlayer::~ScriptedMediaPlayer()
{
    if (MediaPlayer::sharedInstance() == this)
        MediaPlayer::setSharedInstance(nullptr);
}

void ScriptedMediaPlayer::install()
{
    MediaPlayer::setSharedInstance(this);
}

void ScriptedMediaPlayer::preparesWith(int delayMs, qint64 durationMs)
{
    m_script.push_back({true, delayMs, durationMs, {}});
}

void ScriptedMediaPlayer::failsWith(const QString &message, int delayMs)
{
    m_script.push_back({false, delayMs, 0, message});
}

void ScriptedMediaPlayer::setDefaultPreparation(int delayMs, qint64 durationMs)
{
    m_default = {true, delayMs, durationMs, {}};
}

int ScriptedMediaPlayer::count(const QString &callPrefix) const
{
    return int(std::count_if(m_calls.begin(), m_calls.end(), [&](const QString &c) {
        return c == callPrefix || c.startsWith(callPrefix + QLatin1Char(' '));
    }));
}

void ScriptedMediaPlayer::later(int delayMs, std::function<void()> notice)
{
    const quint64 generation = m_generation;
    platform::Scheduler::shared().after(
        qMax(0, delayMs),
        [this, generation, notice = std::move(notice)] {
            if (generation == m_generation)
                notice();
        },
        &m_context);
}

void ScriptedMediaPlayer::settlePosition()
{
    if (m_state != State::Prepared || !m_playing || m_buffering)
        return;
    const qint64 now = platform::Scheduler::shared().now();
    m_position = std::min(m_duration, m_position + (now - m_playingSince));
    m_playingSince = now;
}

void ScriptedMediaPlayer::completeAfter(int delayMs)
{
    later(delayMs, [this] {
        if (m_state != State::Prepared)
            return;
        settlePosition();
        m_position = m_duration;
        m_state = State::Ended;
        m_playing = false;
        m_buffering = false;
        m_bufferPercent = 100;
        if (MediaPlayerDelegate *d = delegate())
            d->playbackComplete(this, QVariant());
    });
}

void ScriptedMediaPlayer::failAfter(const QString &message, int delayMs)
{
    later(delayMs, [this, message] {
        if (m_state != State::Prepared && m_state != State::Preparing)
            return;
        settlePosition();
        m_state = State::Ended;
        m_playing = false;
        m_buffering = false;
        m_bufferPercent = 100;
        if (MediaPlayerDelegate *d = delegate())
            d->error(this, message);
    });
}

void ScriptedMediaPlayer::bufferingStartAfter(int delayMs)
{
    later(delayMs, [this] {
        if (m_state != State::Prepared || m_buffering)
            return;
        settlePosition();
        m_buffering = true;
        m_bufferPercent = 0;
        if (MediaPlayerDelegate *d = delegate())
            d->bufferingStart(this, QVariant());
    });
}

void ScriptedMediaPlayer::bufferingUpdateAfter(int percent, int delayMs)
{
    later(delayMs, [this, percent] {
        if (m_state != State::Prepared || !m_buffering)
            return;
        m_bufferPercent = std::clamp(percent, 0, 100);
        if (MediaPlayerDelegate *d = delegate())
            d->bufferingUpdate(this, m_bufferPercent);
    });
}

void ScriptedMediaPlayer::bufferingEndAfter(int delayMs)
{
    later(delayMs, [this] {
        if (m_state != State::Prepared || !m_buffering)
            return;
        m_buffering = false;
        m_bufferPercent = 100;
        m_playingSince = platform::Scheduler::shared().now();
        if (MediaPlayerDelegate *d = delegate())
            d->bufferingEnd(this, QVariant());
    });
}

void ScriptedMediaPlayer::setBufferSize(qint64 bytes)
{
    record(QStringLiteral("setBufferSize %1").arg(bytes));
    if (bytes > 0)
        m_bufferSize = bytes;
}

void ScriptedMediaPlayer::setAudioOutput(const QString &driver)
{
    record(QStringLiteral("setAudioOutput ") + driver);
}

bool ScriptedMediaPlayer::setupPlayer(QWidget *carrier, MediaPlayerDelegate *listener)
{
    record(QStringLiteral("setupPlayer"));
    if (m_setUp)
        unSetupPlayer();
    if (!carrier)
        return false;
    setDelegate(listener);
    if (listener) {
        listener->setupManagerPreference(this);
        listener->setupPlayerPreference(this);
    }
    m_setUp = true;
    m_carrier = carrier;
    QObject::connect(carrier, &QObject::destroyed, &m_context, [this] { unSetupPlayer(); });
    return true;
}

void ScriptedMediaPlayer::unSetupPlayer()
{
    record(QStringLiteral("unSetupPlayer"));
    ++m_generation;
    if (m_carrier)
        QObject::disconnect(m_carrier, nullptr, &m_context, nullptr);
    m_setUp = false;
    m_carrier = nullptr;
    m_state = State::Idle;
    m_hasSource = false;
    m_playing = false;
    m_buffering = false;
    m_bufferPercent = 100;
    setDelegate(nullptr);
}

void ScriptedMediaPlayer::setDataSource(const QUrl &url)
{
    record(QStringLiteral("setDataSource ") + url.toString());
    m_source = url;
    m_hasSource = !url.isEmpty();
}

void ScriptedMediaPlayer::setDataSegmentsSource(const QString &directory, const QStringList &fileList)
{
    record(QStringLiteral("setDataSegmentsSource ") + directory + QLatin1Char(' ') + fileList.join(QLatin1Char(',')));
    m_source = QUrl::fromLocalFile(directory);
    m_hasSource = !fileList.isEmpty();
}

void ScriptedMediaPlayer::prepareAsync()
{
    record(QStringLiteral("prepareAsync"));
    if (!m_setUp)
        return;
    ++m_generation;
    m_state = State::Preparing;
    m_playing = false;
    m_buffering = false;
    m_bufferPercent = 100;
    m_position = 0;
    if (MediaPlayerDelegate *d = delegate())
        d->setupPlayerPreference(this);
    if (!m_setUp)
        return; // the delegate tore the player down
    Preparation next = m_default;
    if (!m_script.empty()) {
        next = m_script.front();
        m_script.pop_front();
    }
    if (!m_hasSource)
        next = {false, 0, 0, QStringLiteral("no source")};
    later(next.delayMs, [this, next] {
        if (m_state != State::Preparing)
            return;
        if (next.succeeds) {
            m_state = State::Prepared;
            m_duration = next.durationMs;
            if (MediaPlayerDelegate *d = delegate())
                d->didPrepared(this, QVariant());
        } else {
            m_state = State::Ended;
            if (MediaPlayerDelegate *d = delegate())
                d->error(this, next.error);
        }
    });
}

void ScriptedMediaPlayer::start()
{
    record(QStringLiteral("start"));
    if (m_state != State::Prepared || m_playing)
        return;
    m_playing = true;
    m_playingSince = platform::Scheduler::shared().now();
}

void ScriptedMediaPlayer::pause()
{
    record(QStringLiteral("pause"));
    if (m_state != State::Prepared)
        return;
    settlePosition();
    m_playing = false;
}

void ScriptedMediaPlayer::seekTo(qint64 msec)
{
    record(QStringLiteral("seekTo %1").arg(msec));
    if (m_state != State::Prepared)
        return;
    if (!m_seekable) {
        later(0, [this, msec] {
            if (MediaPlayerDelegate *d = delegate())
                d->notSeekable(this, msec);
        });
        return;
    }
    settlePosition();
    m_position = std::clamp<qint64>(msec, 0, m_duration);
    m_playingSince = platform::Scheduler::shared().now();
    later(0, [this] {
        if (MediaPlayerDelegate *d = delegate(); d && m_state == State::Prepared)
            d->seekComplete(this, getCurrentPosition());
    });
}

qint64 ScriptedMediaPlayer::getCurrentPosition() const
{
    if (m_state != State::Prepared)
        return 0;
    if (!m_playing || m_buffering)
        return m_position;
    return std::min(m_duration, m_position + (platform::Scheduler::shared().now() - m_playingSince));
}

void ScriptedMediaPlayer::setVideoFillMode(int mode)
{
    record(QStringLiteral("setVideoFillMode %1").arg(mode));
    m_fillMode = mode;
}

void ScriptedMediaPlayer::setVolume(double volume)
{
    m_volume = std::clamp(volume, 0.0, 1.0);
}

void ScriptedMediaPlayer::reset()
{
    record(QStringLiteral("reset"));
    ++m_generation;
    m_state = State::Idle;
    m_hasSource = false;
    m_playing = false;
    m_buffering = false;
    m_bufferPercent = 100;
    m_position = 0;
}

} // namespace testsupport
