/*
 * Implements the base view: a frame kept in fractional points and rounded to widget geometry,
 * animatable properties, alpha, borders and subview stacking. While Animation is recording, each
 * animatable setter stores a closure that blends from the current value to the target and
 * re-enters the same setter, instead of applying the change. Size changes from setFrame or from
 * Qt's resize events meet in sizeChanged. That function applies autoresizing to the children,
 * calls layoutSubviews and schedules ViewLayers for each child view. Tags and autoresizing masks
 * live as dynamic properties, so they work on any QWidget. ViewLayers is a friend that reads the
 * view's layer pointers and is told of geometry, stacking and paint changes.
 */
#include "platform/ui/View.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ViewLayers.h"

#include <QGraphicsOpacityEffect>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <cmath>

namespace platform {

namespace {
// A widget without these properties reads back 0 through toInt/toUInt. An untagged widget
// therefore has tag 0, and an unset mask equals AutoresizingNone.
constexpr char kTagProperty[] = "platformTag";
constexpr char kAutoresizingProperty[] = "platformAutoresizing";

// Linear blend: t=0 gives a and t=1 gives b. For example, a=10, b=30, t=0.25 gives 15.
qreal mix(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

QRectF mix(const QRectF &a, const QRectF &b, qreal t)
{
    return QRectF(mix(a.x(), b.x(), t), mix(a.y(), b.y(), t), mix(a.width(), b.width(), t),
                  mix(a.height(), b.height(), t));
}

// Example: x=0.4, width 10.2 gives left 0 and right lround(10.6)=11, so width is 11. A neighbour
// starting at 10.6 also gets left 11, which leaves no gap. Negative spans are clamped to size 0.
QRect pixelRect(const QRectF &r)
{
    // Edges rounded independently so adjacent frames stay adjacent.
    const int left = int(std::lround(r.left()));
    const int top = int(std::lround(r.top()));
    const int right = int(std::lround(r.right()));
    const int bottom = int(std::lround(r.bottom()));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}
} // namespace

int tagOf(const QWidget *widget)
{
    return widget ? widget->property(kTagProperty).toInt() : 0;
}

void setTagOf(QWidget *widget, int tag)
{
    if (widget)
        widget->setProperty(kTagProperty, tag);
}

// Pre-order depth-first search: the root is tested before its children, and children are visited
// in children() order. Unlike subviews(), this also visits windows and layer helpers. Because
// untagged widgets read as 0, searching for tag 0 returns the first untagged widget, often root
// itself.
QWidget *viewWithTag(QWidget *root, int tag)
{
    if (!root)
        return nullptr;
    if (tagOf(root) == tag)
        return root;
    for (QObject *child : root->children()) {
        if (auto *w = qobject_cast<QWidget *>(child)) {
            if (QWidget *found = viewWithTag(w, tag))
                return found;
        }
    }
    return nullptr;
}

View::View(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_frame = QRectF(geometry());
    // Starting m_laidOutSize at the current size makes a later sizeChanged with that same size
    // return early.
    m_laidOutSize = m_frame.size();
}

View::View(const QRectF &frame, QWidget *parent)
    : View(parent)
{
    setFrame(frame);
}

View::~View()
{
    ViewLayers::destroy(this);
}

QRectF View::frame() const
{
    return m_frame;
}

void View::setFrame(const QRectF &frame)
{
    // The closure captures the frame at record time. For example, blending (0,0,100,100) to
    // (100,0,200,100) at t=0.5 passes (50,0,150,100) back into setFrame.
    if (Animation::isRecording()) {
        const QRectF from = m_frame;
        Animation::record(this, "frame", [this, from, frame](qreal t) { setFrame(mix(from, frame, t)); });
        return;
    }
    // m_frame keeps the fractional value while the widget gets the rounded one. setGeometry is
    // skipped when the rounding is unchanged.
    m_frame = frame;
    const QRect r = pixelRect(frame);
    if (r != geometry())
        setGeometry(r);
    // Hidden widgets get their resize event only when shown; subviews follow at once.
    sizeChanged(frame.size());
}

void View::sizeChanged(const QSizeF &size)
{
    if (size == m_laidOutSize)
        return;
    const QSizeF old = m_laidOutSize;
    m_laidOutSize = size;
    updateMask();
    // Autoresizing needs a valid previous size to take the difference from. With an invalid one,
    // children are left where they are and only layoutSubviews runs.
    if (old.isValid()) {
        for (QWidget *child : subviews())
            applyAutoresizing(child, old, size);
    }
    layoutSubviews();
    // Subviews may now reach past this view, or no longer.
    for (QWidget *child : subviews()) {
        if (auto *v = qobject_cast<View *>(child))
            ViewLayers::schedule(v);
    }
}

QRectF View::bounds() const
{
    return QRectF(QPointF(0, 0), m_frame.size());
}

QPointF View::center() const
{
    return m_frame.center();
}

void View::setCenter(const QPointF &center)
{
    QRectF f = m_frame;
    f.moveCenter(center);
    setFrame(f);
}

void View::setBackgroundColor(const QColor &color)
{
    if (Animation::isRecording()) {
        // An invalid current colour is blended from transparent.
        const QColor from = m_backgroundColor.isValid() ? m_backgroundColor : QColor(Qt::transparent);
        Animation::record(this, "backgroundColor", [this, from, color](qreal t) {
            // At t>=1 the exact target colour is set, so the end value does not depend on rounding
            // from float blending.
            setBackgroundColor(t >= 1 ? color
                                      : QColor::fromRgbF(float(mix(from.redF(), color.redF(), t)),
                                                         float(mix(from.greenF(), color.greenF(), t)),
                                                         float(mix(from.blueF(), color.blueF(), t)),
                                                         float(mix(from.alphaF(), color.alphaF(), t))));
        });
        return;
    }
    m_backgroundColor = color;
    update();
}

void View::setAlpha(qreal alpha)
{
    // Clamped before recording, so an animation to 1.5 targets 1.0.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (Animation::isRecording()) {
        const qreal from = m_alpha;
        Animation::record(this, "alpha", [this, from, alpha](qreal t) { setAlpha(mix(from, alpha, t)); });
        return;
    }
    if (qFuzzyCompare(alpha, m_alpha))
        return;
    m_alpha = alpha;
    // Three cases: a view that paints its own alpha only repaints; a fully opaque view drops any
    // opacity effect; otherwise one effect is created once and reused.
    if (m_paintsOwnAlpha) {
        update();
    } else if (m_alpha >= 1.0) {
        if (m_opacity) {
            setGraphicsEffect(nullptr); // deletes the effect
            m_opacity = nullptr;
        }
    } else {
        if (!m_opacity) {
            m_opacity = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(m_opacity);
        }
        m_opacity->setOpacity(m_alpha);
    }
    updateMouseTransparency();
}

qreal View::paintedAlpha() const
{
    qreal alpha = 1.0;
    for (const QWidget *w = this; w; w = w->parentWidget()) {
        auto *view = qobject_cast<const View *>(w);
        if (view && view->m_paintsOwnAlpha)
            alpha *= view->m_alpha;
    }
    return alpha;
}

void View::setCornerRadius(qreal radius)
{
    // Negative values become 0. The same clamp applies to the border width below.
    m_cornerRadius = std::max<qreal>(0, radius);
    updateMask();
    ViewLayers::sync(this);
    update();
}

void View::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    ViewLayers::sync(this);
    update();
}

void View::setBorderWidth(qreal width)
{
    m_borderWidth = std::max<qreal>(0, width);
    ViewLayers::sync(this);
    update();
}

void View::setClipsToBounds(bool clips)
{
    m_clipsToBounds = clips;
    updateMask();
    ViewLayers::sync(this);
    update();
}

void View::setTransform(const QTransform &transform)
{
    if (Animation::isRecording()) {
        const QTransform from = m_transform;
        Animation::record(this, "transform", [this, from, transform](qreal t) {
            const QTransform &a = from;
            const QTransform &b = transform;
            // The matrices are blended entry by entry. Scaling from 1 to 2 gives a scale of 1.5 at
            // t=0.5.
            setTransform(QTransform(mix(a.m11(), b.m11(), t), mix(a.m12(), b.m12(), t), mix(a.m13(), b.m13(), t),
                                    mix(a.m21(), b.m21(), t), mix(a.m22(), b.m22(), t), mix(a.m23(), b.m23(), t),
                                    mix(a.m31(), b.m31(), t), mix(a.m32(), b.m32(), t), mix(a.m33(), b.m33(), t)));
        });
        return;
    }
    m_transform = transform;
    update();
}

void View::setUserInteractionEnabled(bool enabled)
{
    m_userInteractionEnabled = enabled;
    // Mouse transparency depends on both this flag and alpha, so both setters recompute it.
    updateMouseTransparency();
}

void View::updateMouseTransparency()
{
    // Nearly transparent views take no touches, like disabled ones.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_userInteractionEnabled || m_alpha < 0.01);
}

unsigned View::autoresizingMask() const
{
    return property(kAutoresizingProperty).toUInt();
}

void View::setAutoresizingMask(unsigned mask)
{
    setProperty(kAutoresizingProperty, mask);
}

namespace {
// A widget that already has this parent is not reparented, but it is still raised. Adding an
// existing subview again therefore moves it to the front.
void attach(QWidget *superview, QWidget *view)
{
    if (!superview || !view)
        return;
    if (view->parentWidget() != superview) {
        // Qt hides a widget that changes parent; a view keeps its own hidden state.
        const bool hidden
            = view->testAttribute(Qt::WA_WState_ExplicitShowHide) && view->testAttribute(Qt::WA_WState_Hidden);
        view->setParent(superview);
        if (!hidden)
            view->show();
    }
    view->raise();
    if (auto *v = qobject_cast<View *>(superview))
        ViewLayers::childAdded(v);
}
} // namespace

void addSubview(QWidget *superview, QWidget *view)
{
    // Views decide where their subviews go (a scroll view puts them in its content).
    if (auto *v = qobject_cast<View *>(superview))
        v->addSubview(view);
    else
        attach(superview, view);
}

void removeFromSuperview(QWidget *view)
{
    if (view && view->parentWidget())
        view->setParent(nullptr);
}

void View::addSubview(QWidget *view)
{
    attach(this, view);
}

// Example: subviews back to front are [A, B, view] and index is 1. view is skipped, A is position
// 0 and B is position 1, so view goes under B and the order becomes A, view, B. An index past the
// end, or a negative one, leaves view on top where addSubview put it.
void View::insertSubview(QWidget *view, int index)
{
    addSubview(view);
    const QList<QWidget *> others = subviews();
    // subviews() lists back to front; stack `view` under the one now at `index`.
    int position = 0;
    for (QWidget *w : others) {
        if (w == view)
            continue;
        if (position == index) {
            view->stackUnder(w);
            return;
        }
        ++position;
    }
}

// raise() can place the subview above this view's layer helpers, which are children too.
// ViewLayers is told, as it is when a child is attached.
void View::bringSubviewToFront(QWidget *view)
{
    if (view && view->parentWidget() == this) {
        view->raise();
        ViewLayers::childAdded(this);
    }
}

void View::sendSubviewToBack(QWidget *view)
{
    if (view && view->parentWidget() == this)
        view->lower();
}

void View::removeFromSuperview()
{
    platform::removeFromSuperview(this);
}

QList<QWidget *> View::subviews() const
{
    QList<QWidget *> list;
    for (QObject *child : children()) {
        // Layer helpers and separate windows are children but not subviews. The rest keep
        // children() order, which follows stacking from back to front.
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow() && !isViewLayer(w))
            list.append(w);
    }
    return list;
}

QSizeF View::sizeThatFits(const QSizeF &) const
{
    return m_frame.size();
}

void View::sizeToFit()
{
    // An unbounded proposal. A plain View answers with its own size, so the frame stays the same.
    const QSizeF s = sizeThatFits(QSizeF(std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::max()));
    setFrame(QRectF(m_frame.topLeft(), s));
}

void View::setNeedsLayout()
{
    // Several calls before the event loop runs produce one queued layout.
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    // With this as the context object, Qt drops the queued call if the view is deleted first.
    QMetaObject::invokeMethod(
        this, [this] { layoutIfNeeded(); }, Qt::QueuedConnection);
}

void View::layoutIfNeeded()
{
    m_layoutPending = false;
    layoutSubviews();
}

// The size change is split equally among the flexible parts. Only the leading margin and the size
// actually move anything. Example: width grows by 30 with FlexibleLeftMargin|FlexibleWidth, so
// there are 2 parts with a share of 15 each; x grows by 15 and w grows by 15. With only
// FlexibleRightMargin set, the child stays put. The size never drops below 0.
void View::applyAutoresizing(QWidget *child, const QSizeF &oldSize, const QSizeF &newSize)
{
    const unsigned mask = child->property(kAutoresizingProperty).toUInt();
    if (mask == AutoresizingNone)
        return;
    auto *view = qobject_cast<View *>(child);
    // For Views, the fractional frame is used, so repeated resizes do not accumulate rounding
    // error.
    QRectF f = view ? view->frame() : QRectF(child->geometry());
    auto adjust = [&](qreal delta, bool flexLead, bool flexSize, bool flexTrail, qreal &pos, qreal &len) {
        const int parts = int(flexLead) + int(flexSize) + int(flexTrail);
        if (parts == 0)
            return;
        // The change is shared equally among the flexible parts.
        const qreal share = delta / parts;
        if (flexLead)
            pos += share;
        if (flexSize)
            len = std::max<qreal>(0, len + share);
    };
    qreal x = f.x(), y = f.y(), w = f.width(), h = f.height();
    adjust(newSize.width() - oldSize.width(), mask & FlexibleLeftMargin, mask & FlexibleWidth,
           mask & FlexibleRightMargin, x, w);
    adjust(newSize.height() - oldSize.height(), mask & FlexibleTopMargin, mask & FlexibleHeight,
           mask & FlexibleBottomMargin, y, h);
    const QRectF nf(x, y, w, h);
    if (view)
        view->setFrame(nf);
    else
        child->setGeometry(pixelRect(nf));
}

void View::paintBackground(QPainter &painter)
{
    if (m_backgroundColor.alpha() == 0)
        return;
    const QRectF r = rect();
    // A view that clips has its corners cut by the clip (anti-aliased there); the border is
    // drawn above the subviews by the border layer.
    if (m_cornerRadius > 0 && !m_clipsToBounds) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(r, m_cornerRadius, m_cornerRadius);
        painter.fillPath(path, m_backgroundColor);
    } else {
        painter.fillRect(r, m_backgroundColor);
    }
}

void View::draw(QPainter &painter)
{
    painter.save();
    // Translating to the centre, applying the transform and translating back makes scale and
    // rotation act about the centre. Only this view's own drawing is affected.
    if (!m_transform.isIdentity()) {
        const QPointF c = QRectF(rect()).center();
        painter.translate(c);
        painter.setTransform(m_transform, true);
        painter.translate(-c);
    }
    paintBackground(painter);
    painter.restore();
}

void View::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        draw(painter);
    }
    ViewLayers::painted(this, event->region());
}

bool View::event(QEvent *event)
{
    // The base class runs first, so geometry, visibility and stacking are already updated when the
    // layers are scheduled.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        ViewLayers::schedule(this);
        break;
    case QEvent::ChildAdded:
        // Keeps the border above a subview made with this view as its parent.
        if (m_borderLayer)
            ViewLayers::schedule(this);
        break;
    default:
        break;
    }
    return handled;
}

void View::drawingRectChanged()
{
    ViewLayers::schedule(this);
}

void View::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A size that came from Qt rather than setFrame replaces the stored size. A fractional size
    // that rounds to the current one is kept. Example: x=0 with width 100.4 rounds to 100, which
    // matches, so 100.4 stays.
    if (QRect(pixelRect(m_frame)).size() != size())
        m_frame.setSize(size());
    sizeChanged(m_frame.size());
}

void View::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Same rule for position: the stored origin changes only when its rounding disagrees with
    // pos().
    if (pixelRect(m_frame).topLeft() != pos())
        m_frame.moveTopLeft(pos());
}

void View::updateMask()
{
    // The mask of rounded clipping is kept with the corner layer.
    ViewLayers::schedule(this);
}

} // namespace platform
