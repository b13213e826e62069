#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPixmap>
#include <QPointer>
#include <QString>

namespace platform {
class RingProgressView;
}

// The dark box in the middle of a player that shows the seek target or the brightness while
// the user pans: an icon and a line of text. The pop-up lies over the whole host and lets
// every touch through; the box sits centred, its centre 5 points below the host's middle.
class PanValuePopup : public platform::View
{
    Q_OBJECT
public:
    // Builds the pop-up on the host. Only the host and the image are used: the text starts
    // as "00:00:00" and the progress is not shown.
    static PanValuePopup *initProgressViewToView(QWidget *host, const QString &text, const QPixmap &image,
                                                 double progress);

    QWidget *originalView() const { return m_originalView; }
    platform::View *borderView() const { return m_borderView; }
    platform::ImageView *imageView() const { return m_imageView; }
    platform::Label *label() const { return m_label; }
    platform::View *sliderView() const { return nullptr; }

    // The shared pop-up with an animated appearance and removal.
    static PanValuePopup *showActivityWithLabel(const QString &text, const QPixmap &image, double progress,
                                                QWidget *host);
    static void removeView();
    void animateShow();
    void animateRemove();

private:
    explicit PanValuePopup(QWidget *host);

    QPointer<QWidget> m_originalView;
    platform::View *m_borderView = nullptr;
    platform::ImageView *m_imageView = nullptr;
    platform::Label *m_label = nullptr;
};

// The buffering ring: a dark box with a ring and a percentage in the middle of a player. One
// ring is shown at a time for the whole process.
class BufferingRingPopup : public platform::View
{
    Q_OBJECT
public:
    // Fades out the ring shown, if any, and shows a new one on the host. The progress is not
    // used; the percentage stays empty until the first setProgressFloat. Without a host
    // nothing changes and nothing is returned.
    static BufferingRingPopup *showActivityWithProgressFloat(double progress, QWidget *host);
    // Sets the shown ring's progress (0 to 1); nothing when no ring is shown.
    static void setProgressFloat(double fraction);
    // Takes the shown ring away at once; nothing when no ring is shown.
    static void removeView();
    // The ring shown now, if any.
    static BufferingRingPopup *current();

    // The percentage for a fraction: a whole number at least two characters wide, then "%".
    static QString labelTextForProgress(double fraction);

    QWidget *originalView() const { return m_originalView; }
    platform::View *borderView() const { return m_borderView; }
    platform::RingProgressView *progressView() const { return m_ring; }
    platform::Label *label() const { return m_label; }

    void animateShow();
    // Shrinks and fades the ring out, then takes it off its host. Only this ring goes: a ring
    // shown meanwhile stays.
    void animateRemove();

    static constexpr int kRemoveAnimationMs = 200;

private:
    explicit BufferingRingPopup(QWidget *host);

    QPointer<QWidget> m_originalView;
    platform::View *m_borderView = nullptr;
    platform::RingProgressView *m_ring = nullptr;
    platform::Label *m_label = nullptr;
    bool m_removing = false;
};
