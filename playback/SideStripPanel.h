#pragma once

#include "platform/ui/View.h"

#include <QColor>
#include <QPointer>

// A panel over the landscape player: a clear cover over the whole player whose tap closes the
// panel, and a strip a third of the player's width that slides in from beyond the right edge.
// The episode panel and the share panel are two of them; each fills its strip. The desktop's
// back inputs close the panel as the cover's tap does.
class SideStripPanel : public platform::View
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;

    platform::View *contentView() const { return m_contentView; }
    // The cover under the strip whose tap closes the panel.
    platform::View *backgroundView() const { return m_backgroundView; }
    bool isRemoving() const { return m_removing; }

protected:
    // `frame`: the player view's frame.
    explicit SideStripPanel(const QRectF &frame, QWidget *parent = nullptr);

    // Makes the cover and the strip, still beyond the right edge, in the strip's colour.
    platform::View *makeStrip(const QColor &colour);
    // Puts the panel on the window of `view` and slides the strip in.
    void slideIn(QWidget *view);
    // Fades the panel out and then removes and destroys it; later calls do nothing.
    void fadeOutAndRemove();

    // The strip's geometry: it starts just beyond the right edge.
    qreal m_x = 0;
    qreal m_y = 0;
    qreal m_width = 0;
    qreal m_height = 0;

private:
    QPointer<platform::View> m_backgroundView;
    QPointer<platform::View> m_contentView;
    bool m_removing = false;
};
