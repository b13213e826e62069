// The helper widgets that let a View draw as the phone draws where Qt Widgets would not:
//
// - BorderLayer, a child on top of the view's subviews, draws the border above them.
// - CornerLayer, a sibling just above a view that clips to rounded corners, draws the corner
//   pixels that the corner only partly covers: the view (with its subviews) is masked to the
//   pixels the rounded rectangle covers wholly, and the layer draws the view's picture there
//   weighted by the covered fraction over what lies beneath, which anti-aliases the edge.
// - OverflowLayer, a child of the nearest ancestor that clips (or holds the whole drawing),
//   stacked just above the branch that holds the view, draws the part of the view that lies
//   outside what Qt shows of it: content placed outside its bounds, or the view reaching past
//   a superview that does not clip.
//
// Layers take no touches and are not subviews. They repaint when the view paints; while a
// layer draws the view, the view does not ask its layers to repaint again.

#include "platform/ui/ViewLayers.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace platform {

namespace {

int g_layerDrawing = 0;

struct LayerDrawing
{
    LayerDrawing() { ++g_layerDrawing; }
    ~LayerDrawing() { --g_layerDrawing; }
};

class Layer : public QWidget
{
public:
    Layer(View *owner, QWidget *parent)
        : QWidget(parent)
        , m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    View *owner() const { return m_owner; }

protected:
    QPointer<View> m_owner;
};

// Pixels of a w × h rectangle with corner radius r: those the rounded rectangle covers wholly
// (`inside`) and those it covers in part (`edge`).
struct CornerPixels
{
    QRegion inside, edge;
};

CornerPixels cornerPixels(int w, int h, qreal r)
{
    CornerPixels out;
    r = std::min<qreal>(r, std::min(w, h) / 2.0);
    const int rows = int(std::ceil(r));
    if (rows <= 0 || w <= 0 || h <= 0) {
        out.inside = QRegion(0, 0, w, h);
        return out;
    }
    // The first row of pixels wholly inside, and the rows of the corners, one span each.
    out.inside = QRegion(0, rows, w, std::max(0, h - 2 * rows));
    for (int y = 0; y < rows; ++y) {
        // Distance from the corner's centre to the row's outer and inner pixel edges.
        const qreal dyOuter = r - y;
        const qreal dyInner = std::max<qreal>(0, r - (y + 1));
        const qreal full = dyOuter >= r ? r : r - std::sqrt(std::max<qreal>(0, r * r - dyOuter * dyOuter));
        const qreal some = r - std::sqrt(std::max<qreal>(0, r * r - dyInner * dyInner));
        const int fullX = std::min(w / 2, int(std::ceil(full - 1e-9)));
        const int someX = std::min(fullX, int(std::floor(some + 1e-9)));
        for (int yy : {y, h - 1 - y}) {
            out.inside += QRect(fullX, yy, w - 2 * fullX, 1);
            if (fullX > someX) {
                out.edge += QRect(someX, yy, fullX - someX, 1);
                out.edge += QRect(w - fullX, yy, fullX - someX, 1);
            }
        }
    }
    return out;
}

QRegion cornerSquares(const QRect &r, qreal radius)
{
    const int s = int(std::ceil(std::min<qreal>(radius, std::min(r.width(), r.height()) / 2.0)));
    QRegion out;
    out += QRect(r.left(), r.top(), s, s);
    out += QRect(r.right() + 1 - s, r.top(), s, s);
    out += QRect(r.left(), r.bottom() + 1 - s, s, s);
    out += QRect(r.right() + 1 - s, r.bottom() + 1 - s, s, s);
    return out;
}

// Puts `layer` in its parent's stack right above `below`.
void stackAbove(QWidget *layer, QWidget *below)
{
    QWidget *parent = layer->parentWidget();
    if (!parent || below->parentWidget() != parent)
        return;
    const QObjectList &siblings = parent->children();
    const qsizetype at = siblings.indexOf(below);
    QWidget *next = nullptr;
    for (qsizetype i = at + 1; i < siblings.size(); ++i) {
        auto *w = qobject_cast<QWidget *>(siblings.at(i));
        if (w && !w->isWindow()) {
            next = w;
            break;
        }
    }
    if (next == layer)
        return;
    if (next)
        layer->stackUnder(next);
    else
        layer->raise();
}

void applyTransform(QPainter &p, const View *view)
{
    const QTransform t = view->transform();
    if (t.isIdentity())
        return;
    const QPointF c = QRectF(view->rect()).center();
    p.translate(c);
    p.setTransform(t, true);
    p.translate(-c);
}

class BorderLayer : public Layer
{
public:
    using Layer::Layer;

protected:
    void paintEvent(QPaintEvent *) override
    {
        View *v = m_owner;
        if (!v || v->borderWidth() <= 0)
            return;
        QPainter p(this);
        applyTransform(p, v);
        const qreal bw = v->borderWidth();
        const qreal r = v->cornerRadius();
        const QRectF outer(rect());
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        // A view that clips has its corners cut (and anti-aliased) by the clip.
        if (r > 0 && !v->clipsToBounds())
            path.addRoundedRect(outer, r, r);
        else
            path.addRect(outer);
        const QRectF inner = outer.adjusted(bw, bw, -bw, -bw);
        if (inner.isValid()) {
            const qreal ir = std::max<qreal>(0, r - bw);
            if (ir > 0)
                path.addRoundedRect(inner, ir, ir);
            else
                path.addRect(inner);
        }
        p.setRenderHint(QPainter::Antialiasing, r > 0 || bw != std::floor(bw));
        p.fillPath(path, v->borderColor());
    }
};

class CornerLayer : public Layer
{
public:
    using Layer::Layer;
    QRegion edge;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        View *v = m_owner;
        if (!v || edge.isEmpty())
            return;
        const QRegion need = edge & event->region();
        if (need.isEmpty())
            return;
        const QRect box = need.boundingRect();
        const qreal dpr = devicePixelRatioF();
        QImage picture((QSizeF(box.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        {
            LayerDrawing drawing;
            QPainter ip(&picture);
            ip.translate(-box.topLeft());
            v->render(&ip, box.topLeft(), QRegion(box), QWidget::DrawChildren | QWidget::IgnoreMask);
        }
        {
            // Keep each pixel in proportion to how much of it the rounded rectangle covers.
            QImage coverage(picture.size(), QImage::Format_ARGB32_Premultiplied);
            coverage.setDevicePixelRatio(dpr);
            coverage.fill(Qt::transparent);
            QPainter cp(&coverage);
            cp.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(v->rect()).translated(-box.topLeft()), v->cornerRadius(), v->cornerRadius());
            cp.fillPath(path, Qt::black);
            cp.end();
            QPainter ip(&picture);
            ip.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            ip.drawImage(0, 0, coverage);
        }
        QPainter p(this);
        p.setClipRegion(need);
        p.drawImage(box.topLeft(), picture);
    }
};

class OverflowLayer : public Layer
{
public:
    using Layer::Layer;
    QRegion region; // in the host's coordinates
    QPoint origin; // the view's origin in the host's coordinates
    qreal opacity = 1;
    QList<QPointer<QWidget>> watched;

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            if (m_owner)
                ViewLayers::schedule(m_owner);
            break;
        default:
            break;
        }
        return false;
    }
    void unwatch()
    {
        for (const QPointer<QWidget> &w : std::as_const(watched)) {
            if (w)
                w->removeEventFilter(this);
        }
        watched.clear();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        View *v = m_owner;
        if (!v)
            return;
        const QRegion need = (region & event->region().translated(pos())).translated(-origin);
        if (need.isEmpty())
            return;
        LayerDrawing drawing;
        QPainter p(this);
        p.setOpacity(opacity);
        p.translate(origin - pos());
        // Inside the view's own rectangle Qt draws it as usual (subviews included); outside,
        // only its own content can reach.
        const QRegion inside = need & v->rect();
        if (!inside.isEmpty())
            v->render(&p, inside.boundingRect().topLeft(), inside, QWidget::DrawChildren);
        const QRegion outside = need - v->rect();
        if (!outside.isEmpty()) {
            p.save();
            p.setClipRegion(outside);
            ViewLayers::drawContent(v, p);
            p.restore();
        }
    }
};

} // namespace

bool isViewLayer(const QWidget *widget)
{
    return dynamic_cast<const Layer *>(widget) != nullptr;
}

void ViewLayers::drawContent(View *view, QPainter &painter)
{
    view->draw(painter);
}

void ViewLayers::destroy(View *view)
{
    delete view->m_cornerLayer.data();
    delete view->m_overflowLayer.data();
}

void ViewLayers::childAdded(View *view)
{
    if (view->m_borderLayer)
        view->m_borderLayer->raise();
}

void ViewLayers::painted(View *view, const QRegion &region)
{
    if (g_layerDrawing)
        return;
    if (view->m_cornerLayer) {
        const QRegion corners = cornerSquares(view->rect(), view->cornerRadius()) & region;
        if (!corners.isEmpty())
            view->m_cornerLayer->update(corners);
    }
    if (auto *layer = static_cast<OverflowLayer *>(view->m_overflowLayer.data()))
        layer->update();
}

void ViewLayers::schedule(View *view)
{
    if (view->m_borderLayer && view->m_borderLayer->geometry() != view->rect())
        view->m_borderLayer->setGeometry(view->rect());
    if (view->m_cornerLayer && view->m_cornerLayer->parentWidget() == view->parentWidget()
        && view->m_cornerLayer->geometry() != view->geometry())
        view->m_cornerLayer->setGeometry(view->geometry());
    if (view->m_layersPending)
        return;
    view->m_layersPending = true;
    QMetaObject::invokeMethod(
        view, [view] { sync(view); }, Qt::QueuedConnection);
}

void ViewLayers::sync(View *view)
{
    view->m_layersPending = false;
    syncBorder(view);
    syncCorners(view);
    syncOverflow(view);
}

void ViewLayers::syncBorder(View *view)
{
    const bool wanted = view->borderWidth() > 0 && view->borderColor().alpha() > 0;
    if (!wanted) {
        delete view->m_borderLayer.data();
        return;
    }
    if (!view->m_borderLayer) {
        view->m_borderLayer = new BorderLayer(view, view);
        view->m_borderLayer->show();
    }
    view->m_borderLayer->setGeometry(view->rect());
    view->m_borderLayer->raise();
    view->m_borderLayer->update();
}

void ViewLayers::syncCorners(View *view)
{
    QWidget *parent = view->parentWidget();
    const bool wanted = view->clipsToBounds() && view->cornerRadius() > 0 && !view->size().isEmpty();
    if (!wanted) {
        delete view->m_cornerLayer.data();
        if (!view->mask().isEmpty())
            view->clearMask();
        return;
    }
    const CornerPixels pixels = cornerPixels(view->width(), view->height(), view->cornerRadius());
    if (view->mask() != pixels.inside)
        view->setMask(pixels.inside);
    if (!parent || view->isWindow()) {
        delete view->m_cornerLayer.data();
        return;
    }
    auto *layer = static_cast<CornerLayer *>(view->m_cornerLayer.data());
    if (!layer) {
        layer = new CornerLayer(view, parent);
        view->m_cornerLayer = layer;
    } else if (layer->parentWidget() != parent) {
        layer->setParent(parent);
    }
    if (layer->edge != pixels.edge) {
        layer->edge = pixels.edge;
        layer->setMask(pixels.edge.isEmpty() ? QRegion(0, 0, 1, 1) : pixels.edge);
        layer->update();
    }
    if (layer->geometry() != view->geometry())
        layer->setGeometry(view->geometry());
    layer->setVisible(!view->isHidden() && !pixels.edge.isEmpty());
    stackAbove(layer, view);
}

void ViewLayers::syncOverflow(View *view)
{
    auto *layer = static_cast<OverflowLayer *>(view->m_overflowLayer.data());
    auto drop = [&] {
        if (layer) {
            layer->unwatch();
            delete layer;
        }
    };
    QWidget *parent = view->parentWidget();
    if (!parent || view->isWindow() || view->isHidden()) {
        drop();
        return;
    }
    const QRect own = view->rect();
    const QRect extent = view->clipsToBounds() ? own : view->drawingRect().toAlignedRect().united(own);
    if (extent == own && parent->rect().contains(view->geometry())) {
        drop();
        return;
    }
    // Walk up through superviews that neither clip nor hold the whole drawing.
    QRect reach = extent;
    QRect shown = own;
    QPoint origin;
    qreal opacity = view->alpha();
    QWidget *branch = view;
    QWidget *host = nullptr;
    QList<QWidget *> chain {view};
    for (QWidget *w = view;;) {
        QWidget *p = w->parentWidget();
        if (!p || w->isWindow()) {
            drop();
            return;
        }
        reach.translate(w->pos());
        shown = shown.translated(w->pos()) & p->rect();
        origin += w->pos();
        chain.append(p);
        auto *pv = qobject_cast<View *>(p);
        if (!pv || pv->clipsToBounds() || p->rect().contains(reach) || p->isWindow()) {
            host = p;
            break;
        }
        if (p->isHidden()) {
            drop();
            return;
        }
        opacity *= pv->alpha();
        branch = p;
        w = p;
    }
    const QRegion region = QRegion(reach & host->rect()) - QRegion(shown);
    if (region.isEmpty()) {
        drop();
        return;
    }
    if (layer && layer->parentWidget() != host) {
        drop();
        layer = nullptr;
    }
    if (!layer) {
        layer = new OverflowLayer(view, host);
        view->m_overflowLayer = layer;
    }
    QList<QPointer<QWidget>> watch(chain.begin(), chain.end());
    if (layer->watched != watch) {
        layer->unwatch();
        for (QWidget *w : chain)
            w->installEventFilter(layer);
        layer->watched = watch;
    }
    const QRect box = region.boundingRect();
    if (layer->region != region || layer->origin != origin || layer->opacity != opacity) {
        layer->region = region;
        layer->origin = origin;
        layer->opacity = opacity;
        layer->setGeometry(box);
        layer->setMask(region.translated(-box.topLeft()));
        layer->update();
    }
    stackAbove(layer, branch);
    layer->show();
}

} // namespace platform
