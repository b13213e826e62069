#pragma once

#include "service/ReplyValue.h"

#include <QObject>
#include <QString>

// The favourite state of the title on the title page, one state for the bottom bar's button
// and the player's button. It asks the service (isCollect) and toggles the favourite
// (getScoreCollect); both buttons follow stateChanged.
//
// Answers are applied in the order the requests were sent: an answer to a request older than
// the last one applied changes nothing, so a late isCollect answer never undoes a toggle the
// user made meanwhile, and answers for a previous title (after a related-title pick) or after
// the page has gone are dropped.
class FavouriteModel : public QObject
{
    Q_OBJECT
public:
    enum class State { Unknown, Favourite, NotFavourite };
    // The buttons' tags for the states (any other tag: not yet known).
    static constexpr int kFavouriteTag = 998;
    static constexpr int kNotFavouriteTag = 999;

    explicit FavouriteModel(QObject *parent = nullptr);

    // A new title: the state becomes unknown and answers about the previous title are dropped.
    void setTitle(const OptionalText &movieId, const OptionalText &thirdType);

    // Asks the service whether the title is a favourite. A success means favourite; a
    // failure of any kind means not a favourite.
    void checkIsCollected();
    // The user's tap: removes a favourite, adds anything else (also before the first answer).
    // A success sets the new state; a failure changes nothing. Every tap sends its request.
    void CollectClick();

    State state() const { return m_state; }
    // Requests sent whose answers have not come back yet, those about an earlier title included.
    int awaitedAnswers() const { return m_awaited; }
    int tag() const;
    // The images of the bottom bar's button and of the player's button for a state.
    static QString bottomBarImage(State state);
    static QString playerImage(State state);

signals:
    void stateChanged(FavouriteModel::State state);

private:
    void apply(quint64 request, State state);

    OptionalText m_movieId;
    OptionalText m_thirdType;
    State m_state = State::Unknown;
    quint64 m_title = 0; // changes with every title
    quint64 m_sent = 0; // number of the last request sent
    quint64 m_applied = 0; // number of the last request whose answer was applied
    int m_awaited = 0;
};
