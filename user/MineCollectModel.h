#pragma once

#include "catalogue/TitlePager.h"

#include "service/KVRVideoInfoModel.h"
#include "service/TitleList.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The favourites screen's session: the titles the service keeps for the user, loaded page by
// page (TitlePager's paging), edit mode with its selection, and the removal of the
// selected titles. The screen asks and shows; the answers come as signals.
//
// A pull-down starts the list afresh: answers to pages asked for before it are dropped when
// they come (a late page 2 never lands after a fresh page 1), and only end the control that
// asked for them.
class MineCollectModel : public QObject
{
    Q_OBJECT
public:
    explicit MineCollectModel(QObject *parent = nullptr);

    const TitleRecords &items() const { return m_pager.items(); }
    int count() const { return int(m_pager.items().size()); }
    // The record of a row (nothing outside the list); a tap hands the title page a copy.
    std::shared_ptr<KVRVideoInfoModel> item(int row) const;
    // The page the next load-more asks for; 0 until the first load.
    qint64 page() const { return m_pager.pageNumber(); }
    // Page and removal requests sent whose answers have not come back yet.
    int awaitedAnswers() const { return m_awaited; }

    // A pull-down: asks for page 1. A pull-up: asks for the page the counter holds.
    void loadNewData();
    void loadMoreData();

    bool isEditing() const { return m_editing; }
    // Either way the selection starts empty.
    void setEditing(bool editing);

    // Selection in edit mode (the titles themselves, in the order they were selected).
    const QList<std::shared_ptr<KVRVideoInfoModel>> &selection() const { return m_selection; }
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
    std::optional<Removal> removal() const { return removalOf(m_selection); }
    static std::optional<Removal> removalOf(const QList<std::shared_ptr<KVRVideoInfoModel>> &selection);
    // Asks the service to remove the selected titles; false, and nothing sent, when none is
    // selected. A success leaves edit mode, says removed() and loads page 1 again; a failure
    // says nothing and keeps edit mode and the selection.
    bool removeSelection();

signals:
    // A page arrived: the list was replaced (page 1) or grew, and edit mode has ended.
    void listChanged();
    // The pull controls that are done, after every answer to a page (also a dropped or failed one).
    void loadEnded(bool header, bool footer);
    // A page failed; the list and the counter are as they were. `message` is the service's or
    // the transport's text.
    void failed(const QString &message);
    // The selected titles were removed; page 1 is on its way.
    void removed();

private:
    void request(const TitlePager::Request &page);

    TitlePager m_pager;
    QList<std::shared_ptr<KVRVideoInfoModel>> m_selection;
    bool m_editing = false;
    int m_awaited = 0;
};
