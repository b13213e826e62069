#pragma once

#include "catalogue/TitlePager.h"

#include "service/KVRNetInterface.h"

#include <QObject>

#include <functional>

// A list of titles that the service sends page by page (or whole at every pull-down): its
// requests, the paging rule (TitlePager) and what each answer changed, announced with
// signals. Answers to requests of an earlier choice (changeChoice()) change nothing.
class TitleListFeed : public QObject
{
    Q_OBJECT
public:
    // Sends the request for a page; `done` takes its answer.
    using Fetch = std::function<void(const TitlePager::Request &request, TitlesCompletion done)>;

    explicit TitleListFeed(Fetch fetch, QObject *parent = nullptr);
    ~TitleListFeed() override;

    // The titles of a home section, page after page.
    static TitleListFeed *sectionTitles(const QString &sectionId, QObject *parent = nullptr);
    // The titles of a topic, whole at every pull-down (the answer replaces the list).
    static TitleListFeed *topicTitles(const QString &topicId, QObject *parent = nullptr);

    // A pull-down (page 1) and a pull-up (the page the counter holds).
    void loadNewData();
    void loadMoreData();
    // A new choice: answers to the requests made before it are dropped.
    void changeChoice() { m_pager.changeChoice(); }
    // Drops the titles (a new search) and announces it.
    void clear();

    const TitleRecords &items() const { return m_pager.items(); }
    qint64 pageNumber() const { return m_pager.pageNumber(); }
    void setPageNumber(qint64 page) { m_pager.setPageNumber(page); }

signals:
    // The pull control that asked (or both, after a failure) can stop.
    void headerEnded();
    void footerEnded();
    // The list was emptied and filled again, or grew by `count` titles from `first`.
    void replaced();
    void appended(int first, int count);
    // A successful answer has been applied (after replaced() or appended()).
    void answered();
    void failed(const QString &message);

protected:
    // Sends the request (the fetch given at construction by default).
    virtual void request(const TitlePager::Request &request);
    // The completion for a request: it reaches this feed only while it lives.
    TitlesCompletion answerFor(const TitlePager::Request &request);
    // Nothing to ask for: both controls stop.
    void endBoth();

private:
    void apply(const TitlePager::Request &request, bool success, const TitleList &reply, const OptionalText &message);

    Fetch m_fetch;
    TitlePager m_pager;
};
