#include "platform/ui/ImageView.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

QRectF contentRect(const QSizeF &imageSize, const QRectF &bounds, ContentMode mode)
{
    if (imageSize.isEmpty())
        return bounds;
    const qreal w = imageSize.width(), h = imageSize.height();
    switch (mode) {
    case ContentMode::ScaleToFill:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        const qreal sx = bounds.width() / w, sy = bounds.height() / h;
        const qreal s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        QRectF r(0, 0, w * s, h * s);
        r.moveCenter(bounds.center());
        return r;
    }
    default:
        break;
    }
    qreal x = bounds.x() + (bounds.width() - w) / 2;
    qreal y = bounds.y() + (bounds.height() - h) / 2;
    switch (mode) {
    case ContentMode::Top:
        y = bounds.top();
        break;
    case ContentMode::Bottom:
        y = bounds.bottom() - h;
        break;
    case ContentMode::Left:
        x = bounds.left();
        break;
    case ContentMode::Right:
        x = bounds.right() - w;
        break;
    case ContentMode::TopLeft:
        x = bounds.left();
        y = bounds.top();
        break;
    case ContentMode::TopRight:
        x = bounds.right() - w;
        y = bounds.top();
        break;
    case ContentMode::BottomLeft:
        x = bounds.left();
        y = bounds.bottom() - h;
        break;
    case ContentMode::BottomRight:
        x = bounds.right() - w;
        y = bounds.bottom() - h;
        break;
    default:
        break;
    }
    return QRectF(x, y, w, h);
}

ImageView::ImageView(QWidget *parent)
    : View(parent)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const QRectF &frame, QWidget *parent)
    : ImageView(parent)
{
    setFrame(frame);
}

ImageView::ImageView(const QPixmap &image, QWidget *parent)
    : ImageView(parent)
{
    m_image = image;
    setFrame(QRectF(QPointF(0, 0), image.deviceIndependentSize()));
}

void ImageView::setImage(const QPixmap &image)
{
    m_image = image;
    update();
    emit imageChanged();
}

void ImageView::setHighlightedImage(const QPixmap &image)
{
    m_highlightedImage = image;
    update();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

QSizeF ImageView::sizeThatFits(const QSizeF &size) const
{
    return m_image.isNull() ? View::sizeThatFits(size) : m_image.deviceIndependentSize();
}

void ImageView::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    const QPixmap &pm = m_highlighted && !m_highlightedImage.isNull() ? m_highlightedImage : m_image;
    if (pm.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (!transform().isIdentity()) {
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.setTransform(transform(), true);
        p.translate(-c);
    }
    if (cornerRadius() > 0 && clipsToBounds()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
        p.setClipPath(path);
    }
    p.drawPixmap(contentRect(pm.deviceIndependentSize(), QRectF(rect()), m_mode), pm, QRectF(pm.rect()));
}

} // namespace platform
