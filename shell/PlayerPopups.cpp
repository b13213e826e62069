#include "shell/PlayerPopups.h"

#include "platform/overlays/RingProgressView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Fonts.h"

#include <QFont>
#include <QTransform>

namespace {

// Both pop-ups appear and go in the same time.
constexpr int kAnimationMs = BufferingRingPopup::kRemoveAnimationMs;

// Both pop-ups cover their host (child widgets are cut at their parent's edges, so a pop-up
// without a size would show nothing) and take no touches, so the pan under them goes on. The
// dark box sits in the middle, its centre 5 points below the host's. Returns the box.
platform::View *coverHost(platform::View *popup, QWidget *host)
{
    const QSizeF size = host ? QSizeF(host->size()) : QSizeF();
    popup->setFrame(QRectF(QPointF(0, 0), size));
    popup->setUserInteractionEnabled(false);

    auto *box = new platform::View(QRectF(size.width() * 0.5 - 45, size.height() * 0.5 - 40, 90, 90), popup);
    box->setBackgroundColor(Qt::black);
    box->setCornerRadius(5);
    box->setClipsToBounds(true);
    return box;
}

// Grows the box from three times its size to its own while the pop-up fades in.
void animateAppearance(platform::View *popup, platform::View *box)
{
    box->setTransform(QTransform::fromScale(3, 3));
    popup->setAlpha(0);
    platform::Animation::animate(kAnimationMs, [popup, box] {
        box->setTransform(QTransform());
        popup->setAlpha(1);
    });
}

// Shrinks the box to half its size while the pop-up fades out, then takes the pop-up away.
void animateRemoval(platform::View *popup, platform::View *box)
{
    QPointer<platform::View> self(popup);
    platform::Animation::animate(
        kAnimationMs,
        [popup, box] {
            box->setTransform(QTransform::fromScale(0.5, 0.5));
            popup->setAlpha(0);
        },
        [self](bool) {
            if (self) {
                self->hide();
                self->deleteLater();
            }
        });
}

QPointer<PanValuePopup> &sharedProgress()
{
    static QPointer<PanValuePopup> shared;
    return shared;
}

QPointer<BufferingRingPopup> &sharedRing()
{
    static QPointer<BufferingRingPopup> shared;
    return shared;
}

} // namespace

PanValuePopup::PanValuePopup(QWidget *host)
    : platform::View(host)
    , m_originalView(host)
{
    m_borderView = coverHost(this, host);
    m_borderView->setAlpha(0.85);

    const qreal boxWidth = m_borderView->bounds().width();
    m_imageView = new platform::ImageView(QRectF(boxWidth * 0.5 - 15, 15, 30, 30), m_borderView);

    m_label
        = new platform::Label(QRectF(boxWidth * 0.5 - 30, m_imageView->frame().bottom() + 10, 60, 20), m_borderView);
    m_label->setTextAlignment(platform::TextAlignment::Center);
    m_label->setTextColor(Qt::white);
    m_label->setFont(platform::systemFont(13));
    m_label->setText(QStringLiteral("00:00:00"));
    show();
}

PanValuePopup *PanValuePopup::initProgressViewToView(QWidget *host, const QString &, const QPixmap &image, double)
{
    auto *popup = new PanValuePopup(host);
    popup->m_imageView->setImage(image);
    return popup;
}

PanValuePopup *PanValuePopup::showActivityWithLabel(const QString &text, const QPixmap &image, double progress,
                                                    QWidget *host)
{
    removeView();
    PanValuePopup *popup = initProgressViewToView(host, text, image, progress);
    sharedProgress() = popup;
    popup->animateShow();
    return popup;
}

void PanValuePopup::removeView()
{
    if (PanValuePopup *popup = sharedProgress()) {
        sharedProgress() = nullptr;
        popup->animateRemove();
    }
}

void PanValuePopup::animateShow()
{
    animateAppearance(this, m_borderView);
}

void PanValuePopup::animateRemove()
{
    animateRemoval(this, m_borderView);
}

BufferingRingPopup::BufferingRingPopup(QWidget *host)
    : platform::View(host)
    , m_originalView(host)
{
    m_borderView = coverHost(this, host);

    m_ring
        = new platform::RingProgressView(QRectF(m_borderView->bounds().width() * 0.5 - 25, 20, 50, 50), m_borderView);
    m_ring->setTintColor(Qt::white);
    m_ring->setBorderWidth(0);
    m_ring->setLineWidth(5);
    m_ring->setFillOnTouch(true);

    m_label = new platform::Label(QRectF(0, 0, 40, 40));
    m_label->setFont(platform::fontWithName(QStringLiteral("HelveticaNeue-UltraLight"), 14));
    m_label->setTextAlignment(platform::TextAlignment::Center);
    m_label->setTextColor(Qt::white);
    m_label->setBackgroundColor(Qt::transparent);
    m_ring->setCentralView(m_label);

    QPointer<platform::Label> label(m_label);
    m_ring->progressChangedHandler = [label](platform::RingProgressView *, qreal progress) {
        if (label)
            label->setText(labelTextForProgress(progress));
    };
    m_ring->fillChangedHandler = [label](platform::RingProgressView *ring, bool filled, bool) {
        if (label)
            label->setTextColor(filled ? QColor(Qt::white) : ring->tintColor());
    };
    show();
}

QString BufferingRingPopup::labelTextForProgress(double fraction)
{
    return QString::asprintf("%2.0f%%", fraction * 100);
}

BufferingRingPopup *BufferingRingPopup::current()
{
    return sharedRing();
}

BufferingRingPopup *BufferingRingPopup::showActivityWithProgressFloat(double, QWidget *host)
{
    // Without a host the ring would become a window of its own.
    if (!host)
        return nullptr;
    if (BufferingRingPopup *shown = sharedRing())
        shown->animateRemove();
    auto *ring = new BufferingRingPopup(host);
    sharedRing() = ring;
    return ring;
}

void BufferingRingPopup::setProgressFloat(double fraction)
{
    if (BufferingRingPopup *ring = sharedRing())
        ring->m_ring->setProgress(fraction);
}

void BufferingRingPopup::removeView()
{
    if (BufferingRingPopup *ring = sharedRing()) {
        sharedRing() = nullptr;
        ring->hide();
        ring->deleteLater();
    }
}

void BufferingRingPopup::animateShow()
{
    animateAppearance(this, m_borderView);
}

void BufferingRingPopup::animateRemove()
{
    if (m_removing)
        return;
    m_removing = true;
    if (sharedRing() == this)
        sharedRing() = nullptr;
    m_borderView->setTransform(QTransform());
    animateRemoval(this, m_borderView);
}
