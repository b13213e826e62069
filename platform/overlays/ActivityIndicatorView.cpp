#include "platform/overlays/ActivityIndicatorView.h"

#include <QPainter>
#include <QtMath>

namespace platform {

ActivityIndicatorView::ActivityIndicatorView(QWidget *parent)
    : View(QRectF(0, 0, kSide, kSide), parent)
{
    setUserInteractionEnabled(false);
}

void ActivityIndicatorView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ActivityIndicatorView::startAnimating()
{
    if (m_timer.isValid())
        return;
    m_timer = Scheduler::shared().schedule(
        kStepMs, true,
        [this] {
            m_phase = (m_phase + 1) % 12;
            update();
        },
        this);
}

void ActivityIndicatorView::stopAnimating()
{
    m_timer.invalidate();
    m_timer = Timer();
}

void ActivityIndicatorView::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(paintedAlpha()); // the display that holds it may be fading
    const qreal side = qMin(width(), height());
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        // The spoke at the phase is brightest; the ones behind it fade out.
        const int behind = (m_phase - i + 12) % 12;
        QColor c = m_color;
        c.setAlphaF(c.alphaF() * (1.0 - behind / 13.0));
        QPen pen(c, side / 12, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const qreal a = qDegreesToRadians(i * 30.0 - 90.0);
        p.drawLine(QPointF(qCos(a) * inner, qSin(a) * inner),
                   QPointF(qCos(a) * (outer - side / 24), qSin(a) * (outer - side / 24)));
    }
}

} // namespace platform
