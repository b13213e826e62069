#pragma once

#include "catalogue/SearchModel.h"
#include "catalogue/TitleListFeed.h"

#include "service/TitleList.h"

#include <QObject>
#include <QStringList>

#include <functional>

// A search's session, shared by the search screen and the results screen: the suggestions for
// the text being typed (only the answer for the text the field holds when it arrives is taken,
// so a late answer for older text changes nothing), the titles found for the field's word in
// one of three search types (a new search drops the answers of the ones before), and for the
// search screen the hot words, the guessed titles and the search history.
class SearchSession : public QObject
{
    Q_OBJECT
public:
    // The text the search field holds now.
    using TextSource = std::function<QString()>;

    explicit SearchSession(TextSource fieldText, QObject *parent = nullptr);
    ~SearchSession() override;

    // ---- Suggestions ----
    // The field's text changed: an empty field forgets the text last asked for; other text is
    // asked for unless it was the last asked.
    void typed();
    // Asks for the suggestions for `key`; the words shown are dropped until the answer.
    void suggest(const QString &key);
    // A word was put in the field (a suggestion picked): it counts as asked for.
    void setAsked(const QString &word) { m_lastAsked = word; }
    void forgetAsked() { m_lastAsked.clear(); }
    const QStringList &suggestions() const { return m_suggestions.words(); }

    // ---- Results ----
    // The titles found, page by page, for the field's text at each request.
    TitleListFeed *results() const { return m_results; }
    qint64 type() const { return m_type; }
    // Starts again from nothing with the search type (0 title, 1 actor, 2 synopsis): answers
    // to the searches before are dropped. The caller then asks for page 1.
    void newSearch(qint64 type);

    // ---- The search screen's page ----
    // Asks for the hot words and the guessed titles.
    void loadStartPage();
    const QStringList &hotWords() const { return m_hotWords; }
    const TitleRecords &guesses() const { return m_guesses; }
    // The stored history (read again on the history's queue: historyChanged once it is read), a
    // word recorded in it, and the history removed.
    void readHistory();
    void record(const QString &word);
    void clearHistory();
    const QStringList &history() const { return m_history; }

signals:
    void suggestionsChanged();
    void hotWordsChanged();
    void guessesChanged();
    void historyChanged();
    // The start page's pull-down is over (the guesses were answered).
    void startPageEnded();
    void failed(const QString &message);

private:
    TextSource m_fieldText;
    SearchSuggestions m_suggestions;
    QString m_lastAsked;
    TitleListFeed *m_results;
    qint64 m_type = 0;
    QStringList m_hotWords;
    TitleRecords m_guesses;
    QStringList m_history;
    quint64 m_historyClears = 0;
};
