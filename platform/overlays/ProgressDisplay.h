#pragma once

#include "platform/ui/Scheduler.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QString>

namespace platform {

class ActivityIndicatorView;

// The progress display: a dark rounded box in the middle of a view. Either a spinning wheel
// with an optional line of text that stays until it is hidden (the loading spinner), or a
// success or error mark with an optional text that hides by itself after a while (the message
// pop-ups). An empty text shows the mark (or wheel) alone.
class ProgressDisplay : public View
{
    Q_OBJECT
public:
    enum class Mode { Spinner, Success, Error };

    static constexpr int kFadeMs = 200;

    // Shows the spinner over `view` (it covers the view and takes its touches, the box sits in
    // its middle). A view shows at most one spinner: asking again keeps the one shown and
    // updates its text.
    static ProgressDisplay *showSpinner(QWidget *view, bool animated, const QString &text = {});
    // Hides the spinner of `view`; false when it has none.
    static bool hideSpinner(QWidget *view, bool animated);
    static ProgressDisplay *spinnerOf(QWidget *view);

    // The message pop-ups, over the whole window (or `host`), letting touches through. A new
    // message replaces the one shown. They hide after displayDurationMs(text) on the scheduler.
    static ProgressDisplay *showSuccess(const QString &text, QWidget *host = nullptr);
    static ProgressDisplay *showError(const QString &text, QWidget *host = nullptr);
    // The message pop-up on screen, if any.
    static ProgressDisplay *currentMessage();
    // How long a message stays: longer texts stay longer, from 1.5 to 5 seconds.
    static int displayDurationMs(const QString &text);

    Mode mode() const { return m_mode; }
    QString text() const { return m_text; }
    void setText(const QString &text);
    // The box in the display's own coordinates.
    QRectF boxRect() const;
    bool isHiding() const { return m_hiding; }

    // Takes the display away (fading out when animated) and deletes it.
    void dismiss(bool animated);

protected:
    void paintEvent(QPaintEvent *event) override;
    void layoutSubviews() override;

private:
    ProgressDisplay(Mode mode, QWidget *host);
    static ProgressDisplay *showMessage(Mode mode, const QString &text, QWidget *host);
    void place();
    void fadeTo(qreal target, int ms, std::function<void()> done);
    bool eventFilter(QObject *watched, QEvent *event) override;

    Mode m_mode;
    QString m_text;
    ActivityIndicatorView *m_wheel = nullptr;
    bool m_hiding = false;
};

} // namespace platform
