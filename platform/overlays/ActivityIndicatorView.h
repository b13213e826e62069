#pragma once

#include "platform/ui/Scheduler.h"
#include "platform/ui/View.h"

namespace platform {

// The spinning wheel: twelve spokes whose brightness turns round while it animates.
class ActivityIndicatorView : public View
{
    Q_OBJECT
public:
    static constexpr int kSide = 37;
    static constexpr int kStepMs = 80;

    explicit ActivityIndicatorView(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isValid(); }
    // The spoke that is brightest now (turns one step every kStepMs).
    int phase() const { return m_phase; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::white;
    Timer m_timer;
    int m_phase = 0;
};

} // namespace platform
