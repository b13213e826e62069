#pragma once

#include "platform/foundation/WeakDelegate.h"
#include "platform/lists/TableViewCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QList>
#include <QPointer>

class KVRRecommendTableCell;
class KVRViewMovie;

class KVRRecommendTableCellDelegate
{
public:
    virtual ~KVRRecommendTableCellDelegate() = default;
    virtual void ClickButtonMore(KVRRecommendTableCell *cell) = 0;
    // tag: 1 for the section's first title.
    virtual void ClickImageForTag(KVRRecommendTableCell *cell, int tag) = 0;
};

// One home section: its name and "more" button in the top 55 points, then the title tiles in
// two or three columns.
class KVRRecommendTableCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static constexpr const char *kIdentifier = "KVRRecommendTableCell";
    static constexpr qreal kHeadHeight = 55;

    explicit KVRRecommendTableCell(QWidget *parent = nullptr);

    // Lays the tiles out for 2 or 3 columns and sets the cell's height; any other column
    // count adds nothing. The tiles of an earlier layout go first, unless that layout was the
    // same (columns and count), whose tiles are kept for the new data.
    void addViewsWithColumns(int columns, int number);
    void viewTwoRowWithNumber(int number);
    void viewThreeRowWithNumber(int number);

    void clickButton();
    void clickImage(KVRViewMovie *tile);

    // Tile size for a column count on a screen `screenWidth` wide (height in single precision).
    static QSizeF tileSize(int columns, qreal screenWidth);
    // The cell's height for the count of titles; 55 for an unknown column count.
    static qreal heightFor(int columns, int number, qreal screenWidth);

    platform::Label *head() const { return m_head; }
    platform::Button *moreBtn() const { return m_moreBtn; }
    const QList<QPointer<KVRViewMovie>> &tiles() const { return m_tiles; }
    KVRRecommendTableCellDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KVRRecommendTableCellDelegate *delegate) { m_delegate = delegate; }

    void prepareForReuse() override;

private:
    void layTiles(int columns, int number, QSizeF size);
    void clearTiles();

    platform::WeakDelegate<KVRRecommendTableCellDelegate> m_delegate;
    platform::View *m_card = nullptr;
    platform::Label *m_head = nullptr;
    platform::Button *m_moreBtn = nullptr;
    QList<QPointer<KVRViewMovie>> m_tiles;
    int m_laidColumns = 0;
};
