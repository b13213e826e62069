/*
 * Builds a fixed-size footer for related titles: a heading, a one-point accent line and a
 * non-scrolling grid whose height is computed up front from the number of titles, so the whole
 * grid fits without scrolling. The view serves as the grid's data source and delegate, fills each
 * reused tile from the stored records and passes a copy of the picked record to a weakly held
 * delegate.
 */
#include "playback/GuessLikeView.h"

#include "shell/KVRRecommendCollectionCell.h"
#include "shell/KVRViewMovie.h"

#include "platform/lists/FlowLayout.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace {
const QColor kAccent(46, 148, 220);
constexpr qreal kSpacing = 5;
constexpr qreal kHeading = 30;
} // namespace

QSizeF GuessLikeView::itemSize(qreal screenWidth)
{
    // Example: for W = 400, c = 125 and the height is 125 × 1.33 + 30 = 196.25.
    const float c = float((screenWidth - 25) / 3);
    const float r = c * 1.33f + 30.0f;
    return QSizeF(c, r);
}

qreal GuessLikeView::gridHeight(int count, qreal screenWidth)
{
    // Rounds up to whole rows of three, and zero or negative counts give no rows: 7 titles at W =
    // 400 need 3 rows, 3 × (5 + 196.25) = 603.75.
    const int rows = (std::max(count, 0) + 2) / 3;
    return rows * (kSpacing + itemSize(screenWidth).height());
}

qreal GuessLikeView::footerHeight(int count, qreal screenWidth)
{
    return gridHeight(count, screenWidth) + 35;
}

GuessLikeView::GuessLikeView(TitleRecords relatedTitles, qreal screenWidth, QWidget *parent)
    : platform::View(QRectF(0, 0, screenWidth, footerHeight(int(relatedTitles.size()), screenWidth)), parent)
    , m_relatedTitles(std::move(relatedTitles))
{
    setBackgroundColor(QColor(238, 238, 238));

    auto *heading = new platform::Label(this);
    heading->setFrame(QRectF(10, 0, screenWidth - 10, kHeading));
    heading->setText(QStringLiteral("猜你喜欢"));
    heading->setTextColor(kAccent);
    heading->setFont(platform::systemFont(12));

    auto *line = new platform::View(QRectF(0, kHeading, screenWidth, 1), this);
    line->setBackgroundColor(kAccent);

    platform::FlowLayout layout;
    layout.setMinimumLineSpacing(kSpacing);
    layout.setMinimumInteritemSpacing(kSpacing);
    layout.setSectionInset(platform::EdgeInsets {kSpacing, kSpacing, kSpacing, kSpacing});
    layout.setItemSize(itemSize(screenWidth));
    auto *grid = new platform::CollectionView(
        QRectF(0, kHeading + 2, screenWidth, gridHeight(int(m_relatedTitles.size()), screenWidth)), layout, this);
    grid->setScrollEnabled(false);
    grid->setBackgroundColor(Qt::white);
    grid->registerCell(kCellIdentifier, [] { return new KVRRecommendCollectionCell(kCellIdentifier); });
    grid->setDataSource(this);
    grid->setDelegate(this);
    m_collectionView1 = grid;
    grid->reloadData();
}

GuessLikeView::~GuessLikeView()
{
    // Clears both links so the grid, if it outlives this view, no longer calls back into it.
    if (m_collectionView1) {
        m_collectionView1->setDataSource(nullptr);
        m_collectionView1->setDelegate(nullptr);
    }
}

int GuessLikeView::numberOfItems(platform::CollectionView *, int)
{
    return int(m_relatedTitles.size());
}

platform::CollectionViewCell *GuessLikeView::cellForItem(platform::CollectionView *collectionView,
                                                         const platform::IndexPath &indexPath)
{
    auto *cell
        = qobject_cast<KVRRecommendCollectionCell *>(collectionView->dequeueReusableCell(kCellIdentifier, indexPath));
    // Rows outside the records leave the dequeued tile unfilled rather than indexing past the
    // list.
    if (cell && cell->collectionView() && indexPath.row >= 0 && size_t(indexPath.row) < m_relatedTitles.size())
        cell->collectionView()->setDataVideoInfoWithInfo(m_relatedTitles[size_t(indexPath.row)]);
    return cell;
}

void GuessLikeView::didSelectItem(platform::CollectionView *, const platform::IndexPath &indexPath)
{
    const int index = indexPath.row;
    if (index < 0 || size_t(index) >= m_relatedTitles.size() || !m_delegate)
        return;
    m_delegate->guessLikeViewDidPick(this, index, m_relatedTitles[size_t(index)]->copy());
}
