#pragma once

#include "platform/lists/IndexPath.h"
#include "platform/ui/EdgeInsets.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace platform {

// A vertical flow layout: items of one size fill lines from left to right, lines run downwards,
// sections follow one another, each inside its own insets. A line holds as many items as fit
// with at least the minimum item spacing between them; the room left over is shared out between
// the items, so the first item touches the left inset and the last the right one. A line that can
// hold only one item shows it centred.
class FlowLayout
{
public:
    QSizeF itemSize() const { return itemSize_; }
    void setItemSize(QSizeF size) { itemSize_ = size; }
    qreal minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(qreal spacing) { lineSpacing_ = spacing; }
    qreal minimumInteritemSpacing() const { return itemSpacing_; }
    void setMinimumInteritemSpacing(qreal spacing) { itemSpacing_ = spacing; }
    EdgeInsets sectionInset() const { return inset_; }
    void setSectionInset(EdgeInsets inset) { inset_ = inset; }

    // How many items share a line of the given width.
    int itemsPerLine(qreal width) const;

    // Lays out sections holding the given numbers of items on a grid of the given width.
    void prepare(qreal width, std::vector<int> itemCounts);

    qreal width() const { return width_; }
    qreal contentHeight() const { return contentHeight_; }
    int itemsPerLine() const { return columns_; }
    qreal interitemSpacing() const { return spacing_; } // the spacing actually used
    int numberOfSections() const { return int(sections_.size()); }
    int numberOfItems(int section) const;
    bool contains(const IndexPath &path) const;

    QRectF frameForItem(const IndexPath &path) const;
    std::vector<IndexPath> itemsBetween(qreal top, qreal bottom) const;
    std::optional<IndexPath> itemAt(QPointF point) const;

private:
    struct Section
    {
        qreal top = 0; // top of the section, above its inset
        int count = 0;
        qreal height = 0;
    };
    int lines(int count) const;

    QSizeF itemSize_ {50, 50};
    qreal lineSpacing_ = 10;
    qreal itemSpacing_ = 10;
    EdgeInsets inset_;

    qreal width_ = 0;
    int columns_ = 1;
    qreal spacing_ = 0;
    qreal contentHeight_ = 0;
    std::vector<Section> sections_;
};

} // namespace platform
