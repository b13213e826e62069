#include "platform/overlays/RingProgressView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

RingProgressView::RingProgressView(QWidget *parent)
    : View(parent)
{}

RingProgressView::RingProgressView(const QRectF &frame, QWidget *parent)
    : View(frame, parent)
{}

void RingProgressView::setTintColor(const QColor &color)
{
    m_tint = color;
    update();
}

void RingProgressView::setLineWidth(qreal width)
{
    m_lineWidth = std::max<qreal>(0, width);
    update();
}

void RingProgressView::setBorderWidth(qreal width)
{
    m_borderWidth = std::max<qreal>(0, width);
    update();
}

void RingProgressView::setProgress(qreal progress)
{
    if (std::isnan(progress))
        progress = 0;
    m_progress = std::clamp<qreal>(progress, 0, 1);
    update();
    if (progressChangedHandler)
        progressChangedHandler(this, m_progress);
    emit progressChanged(m_progress);
}

void RingProgressView::setFilled(bool filled, bool animated)
{
    if (filled == m_filled)
        return;
    m_filled = filled;
    update();
    if (fillChangedHandler)
        fillChangedHandler(this, m_filled, animated);
    emit fillChanged(m_filled, animated);
}

void RingProgressView::setCentralView(QWidget *view)
{
    if (m_central == view)
        return;
    if (m_central)
        m_central->deleteLater();
    m_central = view;
    if (view) {
        view->setParent(this);
        view->show();
        layoutSubviews();
    }
}

void RingProgressView::layoutSubviews()
{
    if (!m_central)
        return;
    const QSize s = m_central->size();
    m_central->move((width() - s.width()) / 2, (height() - s.height()) / 2);
}

void RingProgressView::mousePressEvent(QMouseEvent *event)
{
    if (m_fillOnTouch)
        setFilled(true, true);
    event->accept();
}

void RingProgressView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_fillOnTouch)
        setFilled(false, true);
    if (rect().contains(event->position().toPoint())) {
        if (didSelectHandler)
            didSelectHandler(this);
        emit selected();
    }
    event->accept();
}

void RingProgressView::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const qreal inset = std::max(m_lineWidth, m_borderWidth) / 2;
    const QRectF ring(QPointF((width() - side) / 2 + inset, (height() - side) / 2 + inset),
                      QSizeF(side - 2 * inset, side - 2 * inset));
    if (m_borderWidth > 0) {
        p.setPen(QPen(m_tint, m_borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
    }
    if (m_filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_tint);
        const qreal in = m_lineWidth;
        p.drawEllipse(ring.adjusted(in, in, -in, -in));
    }
    if (m_progress > 0 && m_lineWidth > 0) {
        p.setPen(QPen(m_tint, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock.
        p.drawArc(ring, 90 * 16, -int(std::lround(m_progress * 360 * 16)));
    }
}

} // namespace platform
