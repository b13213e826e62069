#pragma once

#include "service/TitleList.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The paging of a title list: a pull-down asks for page 1, a pull-up for the page the counter
// holds. A successful answer that arrives while the counter is 1 replaces the list (and stops
// the header), any other appends (and stops the footer); the counter then grows by one, also
// for an empty page. The control that asked for the answer stops as well, so a pull-up that
// asks for page 1 again (after page 1 failed) does not leave its footer spinning, and the
// list keeps paging. A failure stops both controls and keeps list and counter. There is no
// end of the list: after an empty page the next pull-up asks for the next number.
//
// Each request carries the choice it was made for (the category page's bars). When the choice
// changes, answers to requests of earlier choices are dropped, so one list never mixes titles
// of two choices.
class TitlePager
{
public:
    // The pull control that started a load.
    enum class Control { Header, Footer };
    struct Request
    {
        QString page; // decimal text
        quint64 choice = 0;
        Control from = Control::Header;
    };
    struct Outcome
    {
        bool applied = false; // the answer belonged to the current choice
        bool stopHeader = false;
        bool stopFooter = false;
        bool replaced = false; // the list was emptied before the items were added
        int firstNew = 0; // index of the first added item
        int added = 0;
        std::optional<QString> error; // the message for the error pop-up (failures only)
    };

    Request loadNewData();
    Request loadMoreData();
    // A new choice (bar selection): later answers to requests made before it are dropped.
    void changeChoice() { ++m_choice; }
    quint64 choice() const { return m_choice; }

    // Applies an answer. `message` is the completion's message (failures).
    Outcome onReply(const Request &request, bool success, const TitleList &reply,
                    const std::optional<QString> &message);

    // The titles shown, one record each; a tap hands on a copy (KVRVideoInfoModel::copy).
    const TitleRecords &items() const { return m_items; }
    // Drops the list (a new search); the counter is left to the next request.
    void clear() { m_items.clear(); }
    qint64 pageNumber() const { return m_pageNumber; }
    void setPageNumber(qint64 page) { m_pageNumber = page; }

    // The items of a list answer that is not a list of titles (categories): Data → data,
    // non-objects left out.
    static QJsonArray itemsOf(const QJsonObject &reply);

private:
    TitleRecords m_items;
    qint64 m_pageNumber = 1;
    quint64 m_choice = 0;
};
