#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPainter;

namespace platform {

// Tags work on any QWidget (labels, buttons and plain Qt widgets alike): the tag is a
// dynamic property, so viewWithTag finds every tagged descendant.
int tagOf(const QWidget *widget);
void setTagOf(QWidget *widget, int tag);
// Depth-first search of `root` and its descendants for the first widget with `tag`.
QWidget *viewWithTag(QWidget *root, int tag);
// Adds `view` on top of `superview`'s subviews, keeping the view's own hidden state.
void addSubview(QWidget *superview, QWidget *view);
// Takes `view` out of its superview; the caller owns it afterwards.
void removeFromSuperview(QWidget *view);

// Flexible edges and sizes kept when the superview changes size.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

// A rectangle on screen. One point is one logical pixel. The view draws its own background,
// rounded corners and border; subviews are plain child widgets.
//
// Drawing follows the phone rather than Qt: the border lies above the subviews; a view that
// does not clip may draw outside its bounds (content placed outside them, or a subview that
// reaches past its superview) up to the nearest view that clips; clipping to rounded corners
// is anti-aliased. Small helper widgets that take no touches do this (see ViewLayers.cpp);
// they are not subviews.
class View : public QWidget
{
    Q_OBJECT
public:
    explicit View(QWidget *parent = nullptr);
    explicit View(const QRectF &frame, QWidget *parent = nullptr);
    ~View() override;

    // Frame in the superview's coordinates; bounds are the view's own (origin 0, 0).
    QRectF frame() const;
    void setFrame(const QRectF &frame);
    QRectF bounds() const;
    QPointF center() const;
    void setCenter(const QPointF &center);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);

    // 0 is fully transparent, 1 opaque. A view with alpha close to 0 takes no touches.
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);
    // The opacity to paint with in a view that draws its alpha itself: the alpha of this view
    // and of every enclosing view that paints its own alpha (see setPaintsOwnAlpha).
    qreal paintedAlpha() const;

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);

    // With this on, subviews and content are cut at the view's edge and its rounded corners.
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);

    // A drawing transform about the view's centre (scale, rotation) applied to the view's content
    // when it paints itself; used by animations. Geometry (frame) is not changed by it.
    QTransform transform() const { return m_transform; }
    void setTransform(const QTransform &transform);

    int tag() const { return tagOf(this); }
    void setTag(int tag) { setTagOf(this, tag); }
    QWidget *viewWithTag(int tag) { return platform::viewWithTag(this, tag); }

    // Off: neither the view nor its subviews take touches; they pass to what lies beneath.
    bool userInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled);

    unsigned autoresizingMask() const;
    void setAutoresizingMask(unsigned mask);

    virtual void addSubview(QWidget *view);
    void insertSubview(QWidget *view, int index);
    void bringSubviewToFront(QWidget *view);
    void sendSubviewToBack(QWidget *view);
    void removeFromSuperview();
    QWidget *superview() const { return parentWidget(); }
    QList<QWidget *> subviews() const;

    // The size that best fits the content within `size`; a plain view keeps its own size.
    virtual QSizeF sizeThatFits(const QSizeF &size) const;
    void sizeToFit();

    // Subclasses lay out their subviews here; called after every size change.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();

    // Moves and sizes `child` after its superview changed from oldSize to newSize.
    static void applyAutoresizing(QWidget *child, const QSizeF &oldSize, const QSizeF &newSize);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;
    // Draws the background and rounded corners. Controls draw their content after calling it.
    void paintBackground(QPainter &painter);
    // The view (and its subviews) paint with paintedAlpha() instead of a graphics effect for
    // alpha below 1; an effect draws the view and its subviews off screen on every change.
    void setPaintsOwnAlpha(bool own) { m_paintsOwnAlpha = own; }
    // Draws what the view itself shows (not its subviews) with `painter` at the view's origin.
    // Views that draw outside their bounds override it (and drawingRect) instead of
    // paintEvent, so that the part outside can be drawn where it shows.
    virtual void draw(QPainter &painter);
    // Where the view draws, in its own coordinates: the bounds, or more when content is placed
    // outside them. Call drawingRectChanged() when it changes.
    virtual QRectF drawingRect() const { return bounds(); }
    void drawingRectChanged();

private:
    friend class ViewLayers;
    void updateMouseTransparency();
    void sizeChanged(const QSizeF &size);
    void updateMask();

    QRectF m_frame;
    QColor m_backgroundColor = Qt::transparent;
    qreal m_alpha = 1.0;
    bool m_paintsOwnAlpha = false;
    qreal m_cornerRadius = 0;
    QColor m_borderColor = Qt::black;
    qreal m_borderWidth = 0;
    bool m_clipsToBounds = false;
    bool m_userInteractionEnabled = true;
    bool m_layoutPending = false;
    QSizeF m_laidOutSize;
    QTransform m_transform;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPointer<QWidget> m_borderLayer, m_cornerLayer, m_overflowLayer;
    bool m_layersPending = false;
};

// Whether `widget` is one of the helper widgets that draw a view's border, anti-aliased
// corners or overflow (not a subview; takes no touches).
bool isViewLayer(const QWidget *widget);

} // namespace platform
