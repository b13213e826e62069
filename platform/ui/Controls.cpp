#include "platform/ui/Controls.h"

#include "platform/ui/Animation.h"

#include <QPainter>

namespace platform {

// ---- Slider ----

Slider::Slider(QWidget *parent)
    : Control(parent)
{}

Slider::Slider(const QRectF &frame, QWidget *parent)
    : Slider(parent)
{
    setFrame(frame);
}

void Slider::setValue(float value, bool)
{
    value = std::clamp(value, m_min, std::max(m_min, m_max));
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void Slider::setMinimumValue(float v)
{
    m_min = v;
    if (m_max < m_min)
        m_max = m_min;
    setValue(m_value);
    update();
}

void Slider::setMaximumValue(float v)
{
    m_max = v;
    if (m_min > m_max)
        m_min = m_max;
    setValue(m_value);
    update();
}

void Slider::setThumbImage(const QPixmap &image, unsigned state)
{
    if (state == 0)
        m_thumb = image;
    else
        m_thumbHighlighted = image;
    update();
}

QSizeF Slider::thumbSize() const
{
    return m_thumb.isNull() ? QSizeF(28, 28) : m_thumb.deviceIndependentSize();
}

QRectF Slider::trackRect() const
{
    const QSizeF t = thumbSize();
    return QRectF(t.width() / 2, height() / 2.0 - 1, std::max<qreal>(0, width() - t.width()), 2);
}

QRectF Slider::thumbRect() const
{
    const QSizeF t = thumbSize();
    const QRectF track = trackRect();
    const qreal fraction = m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0;
    return QRectF(track.left() + track.width() * fraction - t.width() / 2, (height() - t.height()) / 2, t.width(),
                  t.height());
}

float Slider::valueAt(qreal x) const
{
    const QRectF track = trackRect();
    const qreal fraction = track.width() > 0 ? std::clamp((x - track.left()) / track.width(), 0.0, 1.0) : 0;
    return m_min + float(fraction) * (m_max - m_min);
}

QSizeF Slider::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width() < 1e5 ? size.width() : 118, std::max<qreal>(31, thumbSize().height()));
}

void Slider::beginTracking(const QPointF &point)
{
    // A little slack around the thumb, as fingers are wide.
    const QRectF grab = thumbRect().adjusted(-10, -10, 10, 10);
    m_draggingThumb = grab.contains(point);
    m_grabOffset = point.x() - thumbRect().center().x();
    update();
}

void Slider::continueTracking(const QPointF &point)
{
    if (!m_draggingThumb)
        return;
    const float before = m_value;
    setValue(valueAt(point.x() - m_grabOffset));
    if (m_continuous && m_value != before)
        sendActionsForControlEvents(ValueChanged);
}

void Slider::endTracking(const QPointF &point)
{
    if (!m_draggingThumb)
        return;
    m_draggingThumb = false;
    const float before = m_value;
    setValue(valueAt(point.x() - m_grabOffset));
    if (!m_continuous || m_value != before)
        sendActionsForControlEvents(ValueChanged);
    update();
}

void Slider::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF track = trackRect();
    const QRectF thumb = thumbRect();
    p.fillRect(QRectF(track.left(), track.top(), thumb.center().x() - track.left(), track.height()), m_minTint);
    p.fillRect(QRectF(thumb.center().x(), track.top(), track.right() - thumb.center().x(), track.height()), m_maxTint);
    const QPixmap &image = isHighlighted() && !m_thumbHighlighted.isNull() ? m_thumbHighlighted : m_thumb;
    if (!image.isNull()) {
        p.drawPixmap(thumb, image, QRectF(image.rect()));
    } else {
        p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
        p.setBrush(Qt::white);
        p.drawEllipse(thumb.adjusted(1, 1, -1, -1));
    }
}

// ---- Switch ----

Switch::Switch(QWidget *parent)
    : Control(parent)
{
    setFrame(QRectF(0, 0, 51, 31));
}

void Switch::endTracking(const QPointF &)
{
    if (!isTouchInside())
        return;
    setOn(!m_on, true);
    sendActionsForControlEvents(ValueChanged);
}

void Switch::setOn(bool on, bool)
{
    m_on = on;
    update();
}

void Switch::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_on ? Qt::NoPen : QPen(QColor(229, 229, 229), 1.5));
    p.setBrush(m_on ? m_onTint : QColor(Qt::white));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const qreal d = r.height() - 2;
    const QRectF knob(m_on ? r.right() - d - 1 : r.left() + 1, r.top() + 1, d, d);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}

// ---- PageControl ----

PageControl::PageControl(QWidget *parent)
    : Control(parent)
{}

void PageControl::setNumberOfPages(int pages)
{
    m_pages = std::max(0, pages);
    setCurrentPage(m_current);
    update();
}

void PageControl::setCurrentPage(int page)
{
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
    update();
}

QSizeF PageControl::sizeForNumberOfPages(int pages) const
{
    return QSizeF(pages > 0 ? pages * 16 - 9 : 0, 7);
}

void PageControl::endTracking(const QPointF &point)
{
    if (m_pages < 2 || !isTouchInside())
        return;
    const qreal middle = width() / 2.0;
    const int page = std::clamp(m_current + (point.x() < middle ? -1 : 1), 0, m_pages - 1);
    if (page != m_current) {
        setCurrentPage(page);
        sendActionsForControlEvents(ValueChanged);
    }
}

void PageControl::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    if (m_pages == 0 || (m_pages == 1 && m_hidesForSingle))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QSizeF size = sizeForNumberOfPages(m_pages);
    const qreal x0 = (width() - size.width()) / 2;
    const qreal y = (height() - 7) / 2.0;
    for (int i = 0; i < m_pages; ++i) {
        p.setBrush(i == m_current ? m_currentTint : m_tint);
        p.drawEllipse(QRectF(x0 + i * 16, y, 7, 7));
    }
}

} // namespace platform
