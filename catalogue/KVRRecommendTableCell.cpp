/*
 * Builds one home section cell: a white card with an accent mark, the section name and a "more"
 * button in the head, then title tiles in a grid below. addViewsWithColumns picks the two- or
 * three-column path; both go through layTiles, which sizes tiles with tileSize and the cell with
 * heightFor. A second layout with the same column and tile count keeps the existing tiles, so a
 * reused cell only changes their data. Taps on the button and on the tiles go to the weak
 * delegate, tiles by their tag.
 */
#include "catalogue/KVRRecommendTableCell.h"

#include "shell/KVRViewMovie.h"

#include "platform/ui/Gesture.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace {

const QColor kAccent(46, 148, 220);

} // namespace

KVRRecommendTableCell::KVRRecommendTableCell(QWidget *parent)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, QString::fromLatin1(kIdentifier), parent)
{
    const qreal w = platform::screenBounds().width();
    setFrame(QRectF(0, 0, w, kHeadHeight));
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // White behind the section; the 10 points the list adds under it stay grey.
    setBackgroundColor(QColor(238, 238, 238));
    // Created before the mark, head and button so they draw over it; layTiles later stretches it
    // to the cell's full height.
    m_card = new platform::View(QRectF(0, 0, w, kHeadHeight), this);
    m_card->setBackgroundColor(Qt::white);

    auto *mark = new platform::View(QRectF(8, 19, 3, 18), this);
    mark->setBackgroundColor(kAccent);
    m_head = new platform::Label(QRectF(16, 10, w - 100, 36), this);
    m_head->setFont(platform::systemFont(16));
    m_head->setTextColor(QColor(51, 51, 51));

    m_moreBtn = new platform::Button(QRectF(w - 75, 10, 65, 36), this);
    m_moreBtn->setTitle(QStringLiteral("更多 >"));
    m_moreBtn->setTitleColor(QColor(140, 140, 140));
    m_moreBtn->setFont(platform::systemFont(14));
    m_moreBtn->addTarget([this](platform::Control *) { clickButton(); }, platform::TouchUpInside, this);
}

// For a 375-wide screen, 3 columns give (375 − 25) / 3 = 116.67 wide and 116.67 × 1.33 + 30 =
// 185.17 high, and 2 columns give 180 wide and 180 × 0.6 + 30 = 138 high. Height goes through
// float so it matches the float sums in heightFor and layTiles. Any other column count gives an
// empty size.
QSizeF KVRRecommendTableCell::tileSize(int columns, qreal screenWidth)
{
    if (columns == 3) {
        const qreal w = (screenWidth - 25) / 3;
        return QSizeF(w, double(float(w * 1.33 + 30)));
    }
    if (columns == 2) {
        const qreal w = (screenWidth - 15) / 2;
        return QSizeF(w, double(float(w * 0.6 + 30)));
    }
    return {};
}

qreal KVRRecommendTableCell::heightFor(int columns, int number, qreal screenWidth)
{
    if (columns != 2 && columns != 3)
        return kHeadHeight;
    const float h = float(tileSize(columns, screenWidth).height());
    // Rows by rounding up: 7 titles in 3 columns are 3 rows, so 3 × 185.17 + 55 on a 375-wide
    // screen; zero or a negative count gives 0 rows and leaves only the head.
    const int rows = number > 0 ? (number + columns - 1) / columns : 0;
    return double(float(rows) * h + float(kHeadHeight));
}

void KVRRecommendTableCell::addViewsWithColumns(int columns, int number)
{
    // Any other column count drops the earlier tiles and shrinks the cell and card to the head
    // alone.
    if (columns != 2 && columns != 3) {
        clearTiles();
        const qreal W = platform::screenBounds().width();
        setFrame(QRectF(0, 0, W, kHeadHeight));
        m_card->setFrame(QRectF(0, 0, W, kHeadHeight));
        return;
    }
    if (columns == 3)
        viewThreeRowWithNumber(number);
    else if (columns == 2)
        viewTwoRowWithNumber(number);
}

void KVRRecommendTableCell::viewTwoRowWithNumber(int number)
{
    layTiles(2, number, tileSize(2, platform::screenBounds().width()));
}

void KVRRecommendTableCell::viewThreeRowWithNumber(int number)
{
    layTiles(3, number, tileSize(3, platform::screenBounds().width()));
}

void KVRRecommendTableCell::layTiles(int columns, int number, QSizeF size)
{
    const qreal W = platform::screenBounds().width();
    const qreal height = heightFor(columns, number, W);
    // The same layout again (a reused cell, a reloaded list): the tiles stay and only their
    // data changes, so scrolling and reloading make no new views.
    const bool same = columns == m_laidColumns && m_tiles.size() == number
        && std::all_of(m_tiles.begin(), m_tiles.end(),
                       [](const QPointer<KVRViewMovie> &tile) { return !tile.isNull(); });
    // The check also wants every tile still alive: a tile deleted elsewhere turns its QPointer
    // null and forces a full rebuild.
    if (same) {
        setFrame(QRectF(0, 0, W, height));
        m_card->setFrame(QRectF(0, 0, W, height));
        return;
    }
    clearTiles();
    // Recorded so the next call can tell whether its layout is the same.
    m_laidColumns = columns;
    const float h = float(size.height());
    for (int i = 0; i < number; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        // Row 1 on a 375-wide screen with 3 columns starts at 185.17 + 55 = 240.17, computed in
        // float like heightFor.
        const qreal y = double(float(row) * h + float(kHeadHeight));
        // Tiles start 5 in and sit 5 apart: column 2 at 2 × (116.67 + 5) + 5 = 248.33.
        auto *tile = new KVRViewMovie(QRectF(column * (size.width() + 5) + 5, y, size.width(), size.height()));
        // Tags start at 1, so the delegate gets 1 for the first title.
        tile->setTag(i + 1);
        new platform::TapGestureRecognizer(tile, [this, tile](platform::GestureRecognizer *) { clickImage(tile); });
        addSubview(tile);
        m_tiles.append(tile);
    }
    setFrame(QRectF(0, 0, W, height));
    m_card->setFrame(QRectF(0, 0, W, height));
}

void KVRRecommendTableCell::clearTiles()
{
    for (const QPointer<KVRViewMovie> &tile : std::as_const(m_tiles)) {
        if (tile) {
            // Removed at once so it leaves the layout now, while deleteLater puts off the
            // destruction to the event loop.
            platform::removeFromSuperview(tile);
            tile->deleteLater();
        }
    }
    m_tiles.clear();
    // Columns are only ever 2 or 3 when tiles exist, so 0 keeps any later layout from matching.
    m_laidColumns = 0;
}

void KVRRecommendTableCell::prepareForReuse()
{
    // The tiles stay for the next layout, which keeps them only when it is the same.
    platform::TableViewCell::prepareForReuse();
}

void KVRRecommendTableCell::clickButton()
{
    // With no delegate, or one already gone, the tap does nothing.
    if (KVRRecommendTableCellDelegate *target = m_delegate.get())
        target->ClickButtonMore(this);
}

void KVRRecommendTableCell::clickImage(KVRViewMovie *tile)
{
    // A null tile is ignored rather than reported.
    if (!tile)
        return;
    if (KVRRecommendTableCellDelegate *target = m_delegate.get())
        target->ClickImageForTag(this, tile->tag());
}
