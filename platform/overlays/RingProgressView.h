#pragma once

#include "platform/ui/View.h"

#include <QPointer>

#include <functional>

namespace platform {

// A ring that fills clockwise from the top as progress goes from 0 to 1, with a thin border
// circle, an optional view in its centre (a label, as a rule) and a filled state: the disc
// inside the ring in the tint colour, switched on while the ring is pressed when fillOnTouch is on.
class RingProgressView : public View
{
    Q_OBJECT
public:
    explicit RingProgressView(QWidget *parent = nullptr);
    explicit RingProgressView(const QRectF &frame, QWidget *parent = nullptr);

    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor &color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);

    // From 0 to 1 (values outside are clamped). Every setting is reported, an equal value
    // included, so a label that follows the notices shows from the first value on.
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);

    bool filled() const { return m_filled; }
    void setFilled(bool filled, bool animated = false);
    bool fillOnTouch() const { return m_fillOnTouch; }
    void setFillOnTouch(bool on) { m_fillOnTouch = on; }

    // The view shown in the middle of the ring; the ring takes it over (a previous one is deleted).
    QWidget *centralView() const { return m_central; }
    void setCentralView(QWidget *view);

    // Notices, also sent as the signals below.
    std::function<void(RingProgressView *, qreal progress)> progressChangedHandler;
    std::function<void(RingProgressView *, bool filled, bool animated)> fillChangedHandler;
    std::function<void(RingProgressView *)> didSelectHandler;

signals:
    void progressChanged(qreal progress);
    void fillChanged(bool filled, bool animated);
    void selected();

protected:
    void paintEvent(QPaintEvent *event) override;
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor m_tint = QColor(46, 148, 220);
    qreal m_lineWidth = 2;
    qreal m_borderWidth = 1;
    qreal m_progress = 0;
    bool m_filled = false;
    bool m_fillOnTouch = true;
    QPointer<QWidget> m_central;
};

} // namespace platform
