#pragma once

#include "platform/lists/TableView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

// A list of the personal pages that the user edits in place (the favourites and the watch
// history): the table with selection circles in edit mode, the empty state's picture over
// it, the bar button that enters and leaves edit mode, and the bottom bar with "全选" and
// "删除" split by a blue line. The screen stays the table's data source and delegate, keeps
// the state in its model and tells this piece what to show; the buttons' taps come back as
// signals.
class EditableList : public QObject
{
    Q_OBJECT
public:
    // What differs between the screens that use it.
    struct Look
    {
        qreal rowHeight = 104;
        QString emptyImage; // the empty state's picture
        bool emptyImageTappable = false; // else the empty state takes no touches
        // The bottom bar: its height and how far its top lies above the screen's bottom.
        qreal barHeight = 50;
        qreal barAboveBottom = 114;
        // Its buttons: "全选" from the margin, "删除" up to the margin from the right edge,
        // each widthRatio of the screen's width plus widthPoints wide, buttonHeight high.
        qreal marginRatio = 0;
        qreal widthRatio = 0.5;
        qreal widthPoints = -1;
        qreal buttonHeight = 50;
        QColor selectAllColour;
        QColor deleteColour;
    };

    // Builds the views in `screen`'s view and puts the edit button in its navigation item.
    EditableList(platform::ViewController *screen, const Look &look, platform::TableViewDataSource *dataSource,
                 platform::TableViewDelegate *delegate);

    platform::TableView *tableView() const { return m_table; }
    platform::View *emptyView() const { return m_emptyView; }
    platform::ImageView *emptyImage() const { return m_emptyImage; }
    platform::Button *editButton() const { return m_editButton; }
    platform::View *bottomBar() const { return m_bar; }
    platform::Button *selectAllButton() const { return m_selectAll; }
    platform::Button *deleteButton() const { return m_delete; }

    void setEmpty(bool empty);
    // Edit mode on or off: the table's selection circles (animated), the edit button ("取消"
    // without its picture while editing) and the bottom bar, shown only when `barShown`.
    void showEditing(bool editing, bool barShown);
    void setButtonTitles(const QString &selectAll, const QString &remove);
    // Selects or deselects every one of the first `rows` rows, without animation or scrolling.
    void markAllRows(int rows, bool selected);
    // Keeps `inset` points under the table free (for the bottom bar).
    void setTableBottom(qreal inset);

signals:
    void editTapped();
    void selectAllTapped();
    void deleteTapped();
    void emptyTapped();

private:
    QPointer<platform::ViewController> m_screen;
    QPointer<platform::TableView> m_table;
    QPointer<platform::View> m_emptyView;
    QPointer<platform::ImageView> m_emptyImage;
    QPointer<platform::Button> m_editButton;
    QPointer<platform::View> m_bar;
    QPointer<platform::Button> m_selectAll;
    QPointer<platform::Button> m_delete;
};
