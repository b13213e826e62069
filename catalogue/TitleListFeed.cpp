/*
 * Ties a fetch function to a TitlePager. loadNewData and loadMoreData take the pager's next
 * request, the fetch sends it, and apply passes the answer through onReply and turns the outcome
 * into signals. The completion is wrapped by shell::guardedReply with this feed as its owner.
 */
#include "catalogue/TitleListFeed.h"

#include "shell/ReplyGuard.h"

#include "service/KVRSharedManager.h"

namespace {
QString uid()
{
    return KVRSharedManager::startManger()->Uid().value_or(QString());
}
} // namespace

TitleListFeed::TitleListFeed(Fetch fetch, QObject *parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
{}

TitleListFeed::~TitleListFeed() = default;

TitleListFeed *TitleListFeed::sectionTitles(const QString &sectionId, QObject *parent)
{
    return new TitleListFeed(
        [sectionId](const TitlePager::Request &request, TitlesCompletion done) {
            // The page number comes from the pager's request, so pulls move through the section
            // page by page.
            KVRNetInterface::startInterface()->getMoreVideoWithUid(uid(), sectionId, QStringLiteral("1"), request.page,
                                                                   std::move(done));
        },
        parent);
}

TitleListFeed *TitleListFeed::topicTitles(const QString &topicId, QObject *parent)
{
    // Every pull-down asks for the whole topic; the answer replaces the list (the counter is 1).
    return new TitleListFeed(
        [topicId](const TitlePager::Request &, TitlesCompletion done) {
            KVRNetInterface::startInterface()->getIntersectionWithUid(uid(), topicId, QStringLiteral("1"),
                                                                      std::move(done));
        },
        parent);
}

void TitleListFeed::loadNewData()
{
    request(m_pager.loadNewData());
}

void TitleListFeed::loadMoreData()
{
    request(m_pager.loadMoreData());
}

void TitleListFeed::clear()
{
    m_pager.clear();
    // Emitting replaced makes the connected grid reload, now empty.
    emit replaced();
}

void TitleListFeed::request(const TitlePager::Request &request)
{
    // The base class only forwards to the fetch; subclasses override request() to send something
    // else.
    if (m_fetch)
        m_fetch(request, answerFor(request));
}

void TitleListFeed::endBoth()
{
    // For subclasses that have nothing to ask for, so that neither pull control keeps spinning.
    emit headerEnded();
    emit footerEnded();
}

TitlesCompletion TitleListFeed::answerFor(const TitlePager::Request &request)
{
    // Success and failure both reach apply with the same request, so the pager can match the
    // answer to it.
    return shell::guardedReply<TitleList>(
        this, [this, request](const TitleList &reply) { apply(request, true, reply, std::nullopt); },
        [this, request](const QString &message) { apply(request, false, {}, message); });
}

void TitleListFeed::apply(const TitlePager::Request &request, bool success, const TitleList &reply,
                          const OptionalText &message)
{
    const TitlePager::Outcome outcome = m_pager.onReply(request, success, reply, message);
    // A stale answer emits nothing at all, so the controls of the newer request keep running.
    if (!outcome.applied)
        return;
    if (outcome.stopHeader)
        emit headerEnded();
    if (outcome.stopFooter)
        emit footerEnded();
    if (outcome.error) {
        // The error is announced after the controls stop; no replaced, appended or answered signal
        // follows it.
        emit failed(*outcome.error);
        return;
    }
    if (outcome.replaced)
        emit replaced();
    else
        emit appended(outcome.firstNew, outcome.added);
    emit answered();
}
