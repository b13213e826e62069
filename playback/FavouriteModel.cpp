/*
 * Tracks one title's favourite state from service answers with three counters: m_title tags each
 * request with the title it was sent for, m_sent numbers requests in send order, and m_applied
 * holds the newest number whose answer was applied. setTitle must come before checkIsCollected or
 * CollectClick, since those requests carry the stored ids. Each callback holds only a weak
 * pointer, so answers arriving after the model is gone are ignored.
 */
#include "playback/FavouriteModel.h"

#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

#include <QPointer>

namespace {

QString uid()
{
    return KVRSharedManager::startManger()->Uid().value_or(QString());
}

} // namespace

FavouriteModel::FavouriteModel(QObject *parent)
    : QObject(parent)
{}

void FavouriteModel::setTitle(const OptionalText &movieId, const OptionalText &thirdType)
{
    m_movieId = movieId;
    m_thirdType = thirdType;
    ++m_title;
    // Sets apply's floor at the last request sent, so answers to older requests are ignored even
    // apart from the title check in the callbacks.
    m_applied = m_sent;
    if (m_state != State::Unknown) {
        m_state = State::Unknown;
        emit stateChanged(m_state);
    }
}

void FavouriteModel::checkIsCollected()
{
    const quint64 request = ++m_sent;
    const quint64 title = m_title;
    ++m_awaited;
    QPointer<FavouriteModel> self(this);
    KVRNetInterface::startInterface()->getIsCollectedWithUid(
        uid(), m_movieId.value_or(QString()), m_thirdType.value_or(QString()), QStringLiteral("1"),
        [self, request, title](bool success, const QJsonObject &, const OptionalText &) {
            if (!self)
                return;
            // The count drops for every answer that reaches a live model, including one about an
            // earlier title that is then ignored.
            --self->m_awaited;
            if (self->m_title == title)
                self->apply(request, success ? State::Favourite : State::NotFavourite);
        });
}

void FavouriteModel::CollectClick()
{
    const bool remove = m_state == State::Favourite;
    const quint64 request = ++m_sent;
    const quint64 title = m_title;
    ++m_awaited;
    QPointer<FavouriteModel> self(this);
    KVRNetInterface::startInterface()->getScoreCollectWithUid(
        uid(), m_movieId.value_or(QString()), m_thirdType.value_or(QString()),
        remove ? QStringLiteral("0") : QStringLiteral("1"), QStringLiteral("1"),
        [self, request, title, remove](bool success, const QJsonObject &, const OptionalText &) {
            if (!self)
                return;
            --self->m_awaited;
            if (success && self->m_title == title)
                self->apply(request, remove ? State::NotFavourite : State::Favourite);
        });
}

void FavouriteModel::apply(quint64 request, State state)
{
    // Example: request 4 (isCollect) and request 5 (toggle) are sent; 5 answers first and sets
    // m_applied to 5, so the late answer to 4 is dropped.
    if (request < m_applied)
        return;
    m_applied = request;
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(m_state);
}

int FavouriteModel::tag() const
{
    switch (m_state) {
    case State::Favourite:
        return kFavouriteTag;
    case State::NotFavourite:
        return kNotFavouriteTag;
    case State::Unknown:
        break;
    }
    // Unknown gives 0, which matches neither state tag.
    return 0;
}

QString FavouriteModel::bottomBarImage(State state)
{
    return state == State::Favourite ? QStringLiteral("影片-底部收藏-选中效果") : QStringLiteral("影片-底部收藏");
}

QString FavouriteModel::playerImage(State state)
{
    return state == State::Favourite ? QStringLiteral("全屏播放-收藏按钮-点击效果")
                                     : QStringLiteral("全屏播放-收藏按钮");
}
