#pragma once

#include "service/ReplyValue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The state and decisions of the favourites screen: the titles loaded page by page from the
// service, the page counter, edit mode and its selection, and the removal request's texts.
class MineCollectModel
{
public:
    const QList<QJsonObject> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    QJsonObject item(int row) const { return m_items.value(row); }
    // The page the next load-more asks for; 0 until the first load.
    qint64 page() const { return m_page; }

    // A pull-down: the counter goes back to 1. Both answer the page text to send.
    QString loadNewData();
    QString loadMoreData() const;

    struct PageOutcome
    {
        bool stopHeader = false;
        bool stopFooter = false;
        std::optional<QString> error; // the message for the error pop-up (failures only)
    };
    // Applies a page's answer. A success while the counter is 1 replaces the list, any other
    // appends; edit mode ends and the counter grows by one, also for an empty page (there is
    // no end of the list). A failure stops both controls and changes nothing else.
    PageOutcome onPage(bool success, const QJsonObject &reply, const OptionalText &message);

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    QString editButtonTitle() const { return m_editing ? QStringLiteral("取消") : QString(); }

    // Selection in edit mode (the titles themselves, in the order they were selected).
    const QList<QJsonObject> &selection() const { return m_selection; }
    void select(int row);
    void deselect(int row);
    // Selects every row, whatever was selected before.
    void selectAll();
    // "删除(n)", or "删除" with nothing selected.
    QString deleteTitle() const;

    // The removal request's VideoId and ThirdType texts: the selected titles' ids and types,
    // each joined by commas in selection order. Nothing for an empty selection.
    struct Removal
    {
        QString videoIds;
        QString thirdTypes;
    };
    std::optional<Removal> removal() const;

private:
    QList<QJsonObject> m_items;
    QList<QJsonObject> m_selection;
    qint64 m_page = 0;
    bool m_editing = false;
};
