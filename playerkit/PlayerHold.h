#pragma once

#include "components/player/MediaPlayer.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

// A player view's hold on the application's one player: it sets the player up on the view's
// carrier (the standard buffer, the system volume, which it then follows), plays addresses,
// and on release undoes only its own set-up, since another view may have taken the player
// since. The title page's view and the live player's view each keep one.
//
// The player may not be ready when the view is made (its module still loads after launch, or
// its next libmpv instance is still being started after a page was left): the hold then waits
// for it without blocking, keeps the last source asked for meanwhile and plays it when the
// player comes; releasing first drops both. The same when the view takes the player back.
class PlayerHold
{
public:
    // `notices` hears the player while it is set up here; `context` (the view) ends the volume
    // following when it goes.
    PlayerHold(components::MediaPlayerDelegate *notices, QObject *context);
    ~PlayerHold();
    PlayerHold(const PlayerHold &) = delete;
    PlayerHold &operator=(const PlayerHold &) = delete;

    // Null until the player has come and after release().
    components::MediaPlayer *player() const { return m_player; }
    // Whether the hold waits for the player to be ready.
    bool waiting() const { return m_waiting != nullptr; }

    // Takes the player onto `carrier`, at once when it is ready, else once it is; nothing when
    // it is already held or awaited.
    void take(QWidget *carrier);
    // Prepares the address when it is present and not empty and the player is held or awaited.
    void play(const std::optional<QString> &url);
    // Prepares files of `directory` played as one item, as play() does.
    void playSegments(const QString &directory, const QStringList &files);
    // Stops the item and forgets its source (what is kept for an awaited player too).
    void reset();
    // Lets the player go: its set-up is undone when it is still this carrier's (which stops the
    // item too, away from the main thread); an awaited player is no longer awaited.
    void release();
    // Sets the held player up on the carrier again when another view took it meanwhile, once it is
    // ready to be set up.
    void retake();

private:
    // The item asked for: an address, or files of a directory.
    struct Source
    {
        QUrl url;
        QString directory;
        QStringList files;
    };
    // Waits for the player to be ready, then attaches.
    void await();
    void attach();
    void setUp();
    void open(const Source &source);

    components::MediaPlayerDelegate *m_notices;
    QObject *m_context;
    QWidget *m_carrier = nullptr;
    components::MediaPlayer *m_player = nullptr;
    // While the player is awaited: the context of the wait (it ends with it) and the source to
    // open when the player comes.
    std::unique_ptr<QObject> m_waiting;
    std::optional<Source> m_kept;
    QMetaObject::Connection m_volumeFollowing;
};
