#pragma once

#include "components/player/MediaPlayer.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QWidget>

#include <optional>

// A player view's hold on the application's one player: it sets the player up on the view's
// carrier (the standard buffer, the system volume, which it then follows), plays addresses,
// and on release undoes only its own set-up, since another view may have taken the player
// since. The title page's view and the live player's view each keep one.
class PlayerHold
{
public:
    // `notices` hears the player while it is set up here; `context` (the view) ends the volume
    // following when it goes.
    PlayerHold(components::MediaPlayerDelegate *notices, QObject *context);
    ~PlayerHold();
    PlayerHold(const PlayerHold &) = delete;
    PlayerHold &operator=(const PlayerHold &) = delete;

    components::MediaPlayer *player() const { return m_player; }

    // Takes the player onto `carrier`; nothing when it is already held.
    void take(QWidget *carrier);
    // Prepares the address when it is present and not empty and the player is held.
    void play(const std::optional<QString> &url);
    // Lets the player go: its set-up is undone when it is still this carrier's (which stops the
    // item too, away from the main thread).
    void release();
    // Sets the held player up on the carrier again when another view took it meanwhile.
    void retake();

private:
    void setUp();

    components::MediaPlayerDelegate *m_notices;
    QObject *m_context;
    QWidget *m_carrier = nullptr;
    components::MediaPlayer *m_player = nullptr;
    QMetaObject::Connection m_volumeFollowing;
};
