#pragma once

#include "platform/ui/Control.h"

#include <QPixmap>

namespace platform {

// A horizontal track with a thumb. Dragging the thumb changes the value (sending
// ValueChanged while it moves when continuous); touches that start away from the thumb do not
// move it.
class Slider : public Control
{
    Q_OBJECT
public:
    explicit Slider(QWidget *parent = nullptr);
    explicit Slider(const QRectF &frame, QWidget *parent = nullptr);

    float value() const { return m_value; }
    void setValue(float value, bool animated = false);
    float minimumValue() const { return m_min; }
    void setMinimumValue(float v);
    float maximumValue() const { return m_max; }
    void setMaximumValue(float v);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    QColor minimumTrackTintColor() const { return m_minTint; }
    void setMinimumTrackTintColor(const QColor &c)
    {
        m_minTint = c;
        update();
    }
    QColor maximumTrackTintColor() const { return m_maxTint; }
    void setMaximumTrackTintColor(const QColor &c)
    {
        m_maxTint = c;
        update();
    }
    void setThumbImage(const QPixmap &image, unsigned state = 0);
    QPixmap thumbImage() const { return m_thumb; }

    // Where the thumb is drawn now, in the slider's coordinates.
    QRectF thumbRect() const;
    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void beginTracking(const QPointF &point) override;
    void continueTracking(const QPointF &point) override;
    void endTracking(const QPointF &point) override;

private:
    float valueAt(qreal x) const;
    QRectF trackRect() const;
    QSizeF thumbSize() const;

    float m_value = 0, m_min = 0, m_max = 1;
    bool m_continuous = true;
    bool m_draggingThumb = false;
    qreal m_grabOffset = 0;
    QColor m_minTint = QColor(0, 122, 255);
    QColor m_maxTint = QColor(183, 183, 183);
    QPixmap m_thumb;
    QPixmap m_thumbHighlighted;
};

// An on/off switch; a tap flips it and sends ValueChanged.
class Switch : public Control
{
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    QColor onTintColor() const { return m_onTint; }
    void setOnTintColor(const QColor &c)
    {
        m_onTint = c;
        update();
    }
    QSizeF sizeThatFits(const QSizeF &size) const override
    {
        (void)size;
        return QSizeF(51, 31);
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    void endTracking(const QPointF &point) override;

private:
    bool m_on = false;
    QColor m_onTint = QColor(76, 217, 100);
};

// A row of dots for the pages of a paged view. The current page is kept within 0 and the
// page count − 1. A tap on either side of the current dot moves one page and sends
// ValueChanged.
class PageControl : public Control
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSingle; }
    void setHidesForSinglePage(bool hides)
    {
        m_hidesForSingle = hides;
        update();
    }
    QColor pageIndicatorTintColor() const { return m_tint; }
    void setPageIndicatorTintColor(const QColor &c)
    {
        m_tint = c;
        update();
    }
    QColor currentPageIndicatorTintColor() const { return m_currentTint; }
    void setCurrentPageIndicatorTintColor(const QColor &c)
    {
        m_currentTint = c;
        update();
    }
    QSizeF sizeForNumberOfPages(int pages) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void endTracking(const QPointF &point) override;

private:
    int m_pages = 0;
    int m_current = 0;
    bool m_hidesForSingle = false;
    QColor m_tint = QColor(255, 255, 255, 90);
    QColor m_currentTint = Qt::white;
};

} // namespace platform
