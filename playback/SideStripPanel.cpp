/*
 * Builds the shared base of the side panels as a translucent black layer over the player's frame.
 * A subclass calls makeStrip to add a clear tapping cover and a coloured strip, then presents the
 * panel with slideIn and closes it with fadeOutAndRemove. The strip starts at x equal to the
 * frame's width, just past the right edge, and slideIn animates it to two thirds of the width. The
 * m_removing flag keeps a close from starting twice.
 */
#include "playback/SideStripPanel.h"

#include "platform/ui/Animation.h"
#include "platform/ui/BackInput.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Window.h"

// m_x is the frame's width and the strip is a third of it. For a 900-wide player, the strip is 300
// wide and starts at x 900.
SideStripPanel::SideStripPanel(const QRectF &frame, QWidget *parent)
    : platform::View(frame, parent)
    , m_x(frame.width())
    , m_y(0)
    , m_width(frame.width() / 3)
    , m_height(frame.height())
{
    setBackgroundColor(QColor(0, 0, 0, qRound(255 * 0.2)));
}

platform::View *SideStripPanel::makeStrip(const QColor &colour)
{
    auto *background = new platform::View(QRectF(QPointF(0, 0), frame().size()), this);
    background->setBackgroundColor(Qt::transparent);
    new platform::TapGestureRecognizer(background, [this](platform::GestureRecognizer *) { fadeOutAndRemove(); });
    m_backgroundView = background;

    auto *strip = new platform::View(QRectF(m_x, m_y, m_width, m_height), this);
    strip->setBackgroundColor(colour);
    strip->setUserInteractionEnabled(true);
    m_contentView = strip;
    return strip;
}

void SideStripPanel::slideIn(QWidget *view)
{
    auto *window = view ? qobject_cast<platform::Window *>(view->window()) : nullptr;
    QWidget *host = window ? window->overlayParent() : (view ? view->window() : nullptr);
    if (!host)
        return;
    platform::addSubview(host, this);
    show();
    raise();
    // The back inputs close the panel as a tap on its cover does.
    platform::setBackAction(this, [this] { fadeOutAndRemove(); });
    platform::Animation::animate(kAnimationMs, [this] {
        setAlpha(1);
        if (m_contentView)
            m_contentView->setFrame(QRectF(width() * 2 / 3, m_y, m_width, m_height));
    });
}

void SideStripPanel::fadeOutAndRemove()
{
    // The cover's tap and the back action both lead here, so only the first of them starts the
    // fade.
    if (m_removing)
        return;
    m_removing = true;
    // The completion runs after the fade, and the guarded pointer lets it skip removal if the
    // panel was destroyed meanwhile.
    QPointer<SideStripPanel> self(this);
    platform::Animation::animate(
        kAnimationMs, [this] { setAlpha(0); },
        [self](bool) {
            if (!self)
                return;
            platform::removeFromSuperview(self);
            self->deleteLater();
        });
}
