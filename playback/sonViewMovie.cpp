#include "sonViewMovie.h"

#include "platform/ui/Animation.h"

#include <QFont>

namespace {

QPointer<sonViewMovie>& sharedRing()
{
    static QPointer<sonViewMovie> ring;
    return ring;
}

// The pop-up covers its host but takes no touches: they reach the host's own gestures.
void passTouches(QWidget* widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace

sonViewMovie::sonViewMovie(QWidget* host)
    : platform::View(QRectF(QPointF(0, 0), host ? QSizeF(host->size()) : QSizeF()), host),
      m_originalView(host)
{
    passTouches(this);
    const qreal w = width();
    const qreal h = height();

    m_borderView = new platform::View(QRectF(w * 0.5 - 45, h * 0.5 - 40, 90, 90), this);
    m_borderView->setBackgroundColor(Qt::black);
    m_borderView->setCornerRadius(5);
    m_borderView->setClipsToBounds(true);
    passTouches(m_borderView);

    m_progressView = new platform::RingProgressView(QRectF(90 * 0.5 - 25, 20, 50, 50), m_borderView);
    m_progressView->setTintColor(Qt::white);
    m_progressView->setBorderWidth(0);
    m_progressView->setLineWidth(5);
    m_progressView->setFillOnTouch(true);
    passTouches(m_progressView);

    m_label = new platform::Label(QRectF(0, 0, 40, 40));
    QFont font(QStringLiteral("HelveticaNeue-UltraLight"));
    font.setPointSizeF(14);
    m_label->setFont(font);
    m_label->setTextAlignment(platform::TextAlignment::Center);
    m_label->setTextColor(Qt::white);
    m_label->setBackgroundColor(Qt::transparent);
    passTouches(m_label);
    m_progressView->setCentralView(m_label);

    QPointer<platform::Label> label = m_label;
    m_progressView->progressChangedHandler = [label](platform::RingProgressView*, qreal progress) {
        if (label)
            label->setText(percentText(progress));
    };
    m_progressView->fillChangedHandler = [label](platform::RingProgressView* ring, bool filled, bool animated) {
        if (!label)
            return;
        const QColor colour = filled ? QColor(Qt::white) : ring->tintColor();
        if (animated)
            platform::Animation::animate(300, [&] { label->setTextColor(colour); });
        else
            label->setTextColor(colour);
    };
    show();
    raise();
}

QString sonViewMovie::percentText(double fraction)
{
    return QString::asprintf("%2.0f%%", fraction * 100.0);
}

sonViewMovie* sonViewMovie::shared()
{
    return sharedRing().data();
}

sonViewMovie* sonViewMovie::showActivityWithProgressFolat(double progress, QWidget* host)
{
    (void)progress;
    if (!host)
        return nullptr;
    if (sonViewMovie* old = sharedRing().data())
        old->animateRemove();
    auto* ring = new sonViewMovie(host);
    sharedRing() = ring;
    return ring;
}

void sonViewMovie::setProgressFloat(double progress)
{
    if (sonViewMovie* ring = sharedRing().data())
        ring->m_progressView->setProgress(progress);
}

void sonViewMovie::removeView()
{
    sonViewMovie* ring = sharedRing().data();
    if (!ring)
        return;
    sharedRing() = nullptr;
    ring->hide();
    ring->setParent(nullptr);
    ring->deleteLater();
}

void sonViewMovie::animateRemove()
{
    if (m_removing)
        return;
    m_removing = true;
    if (sharedRing().data() == this)
        sharedRing() = nullptr;
    QPointer<sonViewMovie> self = this;
    m_borderView->setTransform(QTransform());
    platform::Animation::animate(200, [&] {
        m_borderView->setTransform(QTransform::fromScale(0.5, 0.5));
        setAlpha(0);
    }, [self](bool) {
        // Only this ring goes: a newer one stays until its own removal.
        if (self)
            self->deleteLater();
    });
}
