#pragma once

#include <QJsonObject>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class SerialQueue;
}

// The search history, "historySearch.plist" in the caches directory: at most ten words, oldest
// first. A word already stored keeps its place, except the oldest word of a full list, which is
// dropped and appended again.
class SearchHistory
{
public:
    static constexpr int kMaxWords = 10;
    static QString path();
    // The list after recording `word` in `stored` (the file's list; absent when there is no
    // file), and whether the file is to be written.
    struct Step
    {
        QStringList list;
        bool write = false;
    };
    static Step record(const std::optional<QStringList> &stored, const std::optional<QString> &word);
    // Reads the file and, with a word, records it: the history list, the newest kMaxWords words
    // of the file at most. A file that cannot be read as a list gives an empty history and is
    // left alone.
    static QStringList writeAndReadHistorySearchToFile(const std::optional<QString> &word);
    // Removes the file when it exists.
    static void deleteFile();
    // The queue on which the screens read, record and remove the file, one after another and
    // never on the main thread (a file written elsewhere may hold far more than ten words).
    static platform::SerialQueue &queue();
};

// Frames of the search screen's sections for a screen width.
struct SearchLayout
{
    static int rows(qint64 count, int columns) { return int((count + columns - 1) / columns); }
    // The header (hot and history sections); `relaid` after the first re-layout.
    static qreal hotGridHeight(qint64 number1, bool relaid) { return rows(number1, 2) * 40 + (relaid ? 8 : 1); }
    static qreal historyGridHeight(qint64 number2) { return rows(number2, 2) * 40 + 1; }
    static qreal headerHeight(qint64 number1, qint64 number2, bool relaid)
    {
        const qreal rowsHeight = (rows(number1, 2) + rows(number2, 2)) * 40;
        if (!relaid)
            return rowsHeight + 62;
        return rowsHeight + (number2 % 2 != 0 ? 69 : 76);
    }
    static qreal guessItemHeight(qreal width) { return qreal(float((width - 25) / 3 * 1.33 + 30)); }
    static qreal guessGridHeight(qint64 number3, qreal width)
    {
        return rows(number3, 3) * (guessItemHeight(width) + 5);
    }
    static qreal footerHeight(qint64 number3, qreal width) { return guessGridHeight(number3, width) + 35; }
};

// Suggestions for the text being typed. Answers come back in any order; only the answer for the
// text the field holds now is shown.
class SearchSuggestions
{
public:
    // The field's text changed: the shown words are dropped.
    void asked() { m_words.clear(); }
    // An answer for `key` while the field holds `current`: true when it was taken.
    bool answer(const QString &key, const QString &current, const QStringList &words)
    {
        if (key != current)
            return false;
        m_words = words;
        return true;
    }
    const QStringList &words() const { return m_words; }

    // The words of a hot-word or suggestion answer: the texts of its "Data" → "data" list.
    static QStringList wordsOf(const QJsonObject &reply);
    // The texts of a list of words (an answer's list, or the cached hot words); others are left out.
    static QStringList wordsOf(const QJsonArray &list);

private:
    QStringList m_words;
};
