/*
 * Carries out the session's requests through the shared network interface, keeps their answers and
 * announces each change by signal. Suggestion answers are matched against the field's text when
 * they arrive. The results feed builds each page request from the current field text and search
 * type. History reads, writes and deletions run in order on the history's own queue, and a counter
 * of clears decides whether a finished read is still wanted.
 */
#include "catalogue/SearchSession.h"

#include "shell/ReplyGuard.h"

#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

#include "platform/ui/Scheduler.h"
#include "platform/ui/SerialQueue.h"

#include <QPointer>

namespace {
// An empty string stands in when the shared manager has no uid.
QString uid()
{
    return KVRSharedManager::startManger()->Uid().value_or(QString());
}
} // namespace

SearchSession::SearchSession(TextSource fieldText, QObject *parent)
    : QObject(parent)
    , m_fieldText(std::move(fieldText))
{
    m_results = new TitleListFeed(
        [this](const TitlePager::Request &request, TitlesCompletion done) {
            // Read at each page request, so a page uses the type and field text of that moment,
            // not those of the first page.
            const QString type = QString::number(m_type);
            KVRNetInterface::startInterface()->getSearchWithUid(uid(), m_fieldText(), type, type, QStringLiteral("1"),
                                                                request.page, std::move(done));
        },
        this);
}

SearchSession::~SearchSession() = default;

void SearchSession::typed()
{
    // For example, typing "a" then "ab" asks twice; clearing the field forgets "ab", so typing
    // "ab" again asks anew.
    const QString text = m_fieldText();
    if (text.isEmpty())
        m_lastAsked.clear();
    else if (text != m_lastAsked)
        suggest(text);
}

void SearchSession::suggest(const QString &key)
{
    // Set before the request, so typed() with the same text does nothing while the answer is on
    // its way.
    m_lastAsked = key;
    m_suggestions.asked();
    emit suggestionsChanged();
    // A failed answer leaves the list empty and says nothing.
    KVRNetInterface::startInterface()->getSuggestSearchWithUid(
        uid(), key, QStringLiteral("1"), QStringLiteral("1"),
        shell::guardedReply<WordsReply>(this,
                                        [this, key](const WordsReply &reply) {
                                            // Only an answer that is taken emits; a late answer
                                            // for older text is dropped without a signal.
                                            if (m_suggestions.answer(key, m_fieldText(), reply.records))
                                                emit suggestionsChanged();
                                        },
                                        {}));
}

void SearchSession::newSearch(qint64 type)
{
    m_type = type;
    m_results->changeChoice();
    m_results->clear();
}

void SearchSession::loadStartPage()
{
    KVRNetInterface *service = KVRNetInterface::startInterface();
    auto fail = [this](const QString &message) { emit failed(message); };
    service->getHotSearchWithUid(uid(), QStringLiteral("1"),
                                 shell::guardedReply<WordsReply>(
                                     this,
                                     [this](const WordsReply &reply) {
                                         m_hotWords = reply.records;
                                         emit hotWordsChanged();
                                     },
                                     fail));
    service->getGuessLikeWithUid(uid(), QString(), QStringLiteral("1"),
                                 shell::guardedReply<TitleList>(
                                     this,
                                     [this](const TitleList &reply) {
                                         m_guesses = reply.titles;
                                         emit guessesChanged();
                                         emit startPageEnded();
                                     },
                                     [this](const QString &message) {
                                         emit startPageEnded();
                                         emit failed(message);
                                     }));
}

void SearchSession::readHistory()
{
    // Read on the history's queue, after every record and removal asked before; a removal asked
    // while the read was under way wins over what it read.
    QPointer<SearchSession> guard(this);
    // For example, with 2 clears captured, a clearHistory before the read comes back makes the
    // count 3, and the read is thrown away.
    const quint64 clears = m_historyClears;
    SearchHistory::queue().enqueue([guard, clears] {
        QStringList words = SearchHistory::writeAndReadHistorySearchToFile(std::nullopt);
        // Members are touched only back on the main thread, and not at all once the session is
        // gone.
        platform::Scheduler::shared().runOnMain([guard, clears, words = std::move(words)]() mutable {
            if (!guard || guard->m_historyClears != clears)
                return;
            guard->m_history = std::move(words);
            emit guard->historyChanged();
        });
    });
}

void SearchSession::record(const QString &word)
{
    SearchHistory::queue().enqueue([word] { SearchHistory::writeAndReadHistorySearchToFile(word); });
}

void SearchSession::clearHistory()
{
    // Counted and emptied at once, before the file is removed, so the screen shows no history even
    // while a read is pending.
    ++m_historyClears;
    m_history.clear();
    SearchHistory::queue().enqueue([] { SearchHistory::deleteFile(); });
    emit historyChanged();
}
