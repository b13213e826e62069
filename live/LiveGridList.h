#pragma once

#include "live/LiveDecisions.h"
#include "live/LiveListModel.h"

#include "shell/KVRBaseViewController.h"

#include "platform/lists/PullToRefresh.h"
#include "platform/lists/TableView.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QString>

// A row of a live list: two entries side by side, each in a white area that takes taps. The
// second area is hidden, and its entry null, when the row has only one entry. Subclasses
// fill an area with what an entry shows and say where a tap goes.
class LiveRowCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    LiveRowCell(const QString &identifier);

    platform::View *view1() const { return m_view1; }
    platform::View *view2() const { return m_view2; }
    const Live::Entry &entry1() const { return m_entry1; }
    const Live::Entry &entry2() const { return m_entry2; }

    void show(const Live::RowEntries &entries);
    // Hands an area's entry on (nothing for an empty area or an empty entry).
    virtual void playWithEntry(const LiveChannelModel &entry) = 0;
    void handleSingleTapFrom1();
    void handleSingleTapFrom2();

    void layoutSubviews() override;

protected:
    // Shows `entry` in the area (0 or 1).
    virtual void fill(int area, const LiveChannelModel &entry) = 0;
    // Places the area's content; the area is `width` × `height`.
    virtual void layoutArea(int area, qreal width, qreal height) = 0;
    // A tap on a shown area: hands its entry on at once.
    virtual void tapped(platform::View *area, const LiveChannelModel &entry);
    platform::View *area(int index) const { return index == 0 ? m_view1 : m_view2; }

private:
    QPointer<platform::View> m_view1;
    QPointer<platform::View> m_view2;
    Live::Entry m_entry1;
    Live::Entry m_entry2;
};

// A live list screen: the entries of a LiveListModel two per row, loaded with the
// pull-to-refresh header (begun as the view loads, so the list loads at once). A failed load
// ends the header and keeps the rows, with no message. Subclasses give the model, the row
// height and the cells.
class LiveGridList : public KVRBaseViewController,
                     public platform::TableViewDataSource,
                     public platform::TableViewDelegate
{
    Q_OBJECT
public:
    LiveListModel *model() const { return m_model; }
    // The entries shown (none before a model is set).
    const Live::Entries &entries() const;
    platform::TableView *table() const { return m_table; }
    platform::RefreshHeader *refreshHeader() const { return m_header; }

    // The header's action.
    void load();

    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    std::optional<qreal> heightForRow(platform::TableView *, const platform::IndexPath &) override
    {
        return m_rowHeight;
    }
    std::optional<qreal> heightForHeader(platform::TableView *, int) override { return 1; }

protected:
    LiveGridList(qreal rowHeight, QString cellIdentifier, QObject *parent);

    void viewDidLoad() override;
    // Replaces the model (the screen owns it); its answers reload the list.
    void setModel(LiveListModel *model);
    // A new cell for the list, told where its taps go.
    virtual LiveRowCell *makeCell() = 0;
    // After a load's answer has been shown.
    virtual void loaded(bool success) { Q_UNUSED(success); }

private:
    qreal m_rowHeight;
    QString m_cellIdentifier;
    LiveListModel *m_model = nullptr;
    QPointer<platform::TableView> m_table;
    QPointer<platform::RefreshHeader> m_header;
};
