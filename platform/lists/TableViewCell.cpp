#include "platform/lists/TableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {
const QColor kSelectedBackground(217, 217, 217);
const QColor kDetailGrey(142, 142, 147);
const QColor kChevron(199, 199, 204);
const QColor kMarkBlue(46, 148, 220);
constexpr qreal kCircle = 22;
} // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, const QString &reuseIdentifier, QWidget *parent)
    : View(parent)
    , m_style(style)
    , m_reuseIdentifier(reuseIdentifier)
{
    setBackgroundColor(Qt::white);
    m_contentView = new View(this);
    m_imageView = new ImageView(m_contentView);
    m_textLabel = new Label(m_contentView);
    m_textLabel->setFont(
        systemFont(style == TableViewCellStyle::Value2 ? 15 : 17, style == TableViewCellStyle::Value2));
    if (style == TableViewCellStyle::Value2)
        m_textLabel->setTextColor(kMarkBlue);
    if (style != TableViewCellStyle::Default) {
        m_detailLabel = new Label(m_contentView);
        switch (style) {
        case TableViewCellStyle::Value1:
            m_detailLabel->setFont(systemFont(17));
            m_detailLabel->setTextColor(kDetailGrey);
            m_detailLabel->setTextAlignment(TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2:
            m_detailLabel->setFont(systemFont(15));
            m_textLabel->setTextAlignment(TextAlignment::Right);
            break;
        default:
            m_detailLabel->setFont(systemFont(12));
            break;
        }
    }
    setFrame(QRectF(0, 0, 320, 44));
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    m_accessory = type;
    layoutSubviews();
    update();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    m_selectionStyle = style;
    update();
}

void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    update();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    update();
}

void TableViewCell::setEditing(bool editing, bool)
{
    m_editing = editing;
    layoutSubviews();
    update();
}

void TableViewCell::setShowsSelectionCircle(bool shows)
{
    m_selectionCircle = shows;
    layoutSubviews();
    update();
}

void TableViewCell::setLayoutMargins(const EdgeInsets &margins)
{
    m_layoutMargins = margins;
    layoutSubviews();
}

void TableViewCell::setSeparatorLine(bool shown, const QColor &color, qreal left, qreal right)
{
    m_separatorShown = shown;
    m_separatorColor = color;
    m_separatorLeft = left;
    m_separatorRight = right;
    update();
}

void TableViewCell::prepareForReuse()
{
    setHighlighted(false);
}

void TableViewCell::layoutSubviews()
{
    if (!m_contentView)
        return;
    const qreal w = width();
    const qreal h = height();
    const qreal left = showsSelectionCircle() ? kEditingIndent : 0;
    const qreal right = m_accessory == TableViewCellAccessoryType::None || m_editing ? 0 : kAccessoryWidth;
    m_contentView->setFrame(QRectF(left, 0, std::max<qreal>(0, w - left - right), h));

    const qreal cw = m_contentView->width();
    const qreal margin = kMargin;
    qreal x = margin;
    const bool hasImage = !m_imageView->image().isNull();
    m_imageView->setHidden(!hasImage);
    if (hasImage) {
        QSizeF s = m_imageView->image().deviceIndependentSize();
        if (s.height() > h)
            s.scale(s.width(), h, Qt::KeepAspectRatio);
        m_imageView->setFrame(QRectF(margin, (h - s.height()) / 2, s.width(), s.height()));
        x = margin + s.width() + margin;
    }
    const qreal textWidth = std::max<qreal>(0, cw - x - margin);
    auto lineHeight
        = [](Label *l) { return measureText(QStringLiteral("国Ag"), l->font(), QSizeF(1e4, 1e4), 1).height(); };
    auto textSize = [&](Label *l) { return measureText(l->text(), l->font(), QSizeF(1e4, 1e4), 1); };

    const qreal th = lineHeight(m_textLabel);
    switch (m_style) {
    case TableViewCellStyle::Default:
        m_textLabel->setFrame(QRectF(x, (h - th) / 2, textWidth, th));
        break;
    case TableViewCellStyle::Value1: {
        const qreal dh = lineHeight(m_detailLabel);
        const qreal dw = std::min(textSize(m_detailLabel).width(), textWidth);
        m_detailLabel->setFrame(QRectF(cw - margin - dw, (h - dh) / 2, dw, dh));
        const qreal tw = std::max<qreal>(0, std::min(textSize(m_textLabel).width(), textWidth - dw - 8));
        m_textLabel->setFrame(QRectF(x, (h - th) / 2, tw, th));
        break;
    }
    case TableViewCellStyle::Value2: {
        const qreal column = 91;
        const qreal dh = lineHeight(m_detailLabel);
        m_textLabel->setFrame(QRectF(x, (h - th) / 2, column, th));
        const qreal dx = x + column + 6;
        m_detailLabel->setFrame(QRectF(dx, (h - dh) / 2, std::max<qreal>(0, cw - dx - margin), dh));
        break;
    }
    case TableViewCellStyle::Subtitle: {
        const qreal dh = m_detailLabel->text().isEmpty() ? 0 : lineHeight(m_detailLabel);
        const qreal top = (h - th - dh) / 2;
        m_textLabel->setFrame(QRectF(x, top, textWidth, th));
        m_detailLabel->setFrame(QRectF(x, top + th, textWidth, dh));
        break;
    }
    }
}

void TableViewCell::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if ((m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None)
        p.fillRect(rect(), kSelectedBackground);

    if (showsSelectionCircle()) {
        const QRectF c((kEditingIndent - kCircle) / 2 + 4, (height() - kCircle) / 2, kCircle, kCircle);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(kMarkBlue);
            p.drawEllipse(c);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPolygonF tick;
            tick << QPointF(c.left() + 6, c.center().y()) << QPointF(c.left() + 10, c.bottom() - 7)
                 << QPointF(c.right() - 5, c.top() + 7);
            p.drawPolyline(tick);
        } else {
            p.setPen(QPen(kChevron, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c);
        }
    }
    if (m_separatorShown) {
        const EdgeInsets inset = m_separatorInset.value_or(EdgeInsets {0, m_separatorLeft, 0, m_separatorRight});
        const qreal indent = showsSelectionCircle() ? kEditingIndent : 0;
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRectF(inset.left + indent, height() - 1,
                          std::max<qreal>(0, width() - inset.left - indent - inset.right), 1),
                   m_separatorColor);
        p.setRenderHint(QPainter::Antialiasing, true);
    }
    if (m_accessory == TableViewCellAccessoryType::DisclosureIndicator && !m_editing) {
        const qreal cx = width() - kMargin - 4;
        const qreal cy = height() / 2;
        p.setPen(QPen(kChevron, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPolygonF chevron;
        chevron << QPointF(cx - 4, cy - 6.5) << QPointF(cx + 2, cy) << QPointF(cx - 4, cy + 6.5);
        p.drawPolyline(chevron);
    }
}

} // namespace platform
