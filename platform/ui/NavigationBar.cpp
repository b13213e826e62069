/*
 * Draws a navigation bar and lays out the back button, bar buttons and title for one navigation
 * item. setItem stores the item and calls rebuild, which tears down the widgets the bar made. It
 * then reconnects to the change signals of the item and of its bar button items, fills left and
 * right slot lists with new buttons or the items' custom views, and picks a title widget before
 * calling layoutItems. layoutItems places left slots from the left edge and right slots from the
 * right edge, then fits the title between them; it runs again on resize and on a changed top
 * inset. Each bar copies the shared appearance when constructed and paints its background and
 * bottom line from that copy.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

#include <QPainter>

#include <algorithm>

namespace platform {

NavigationBar::Appearance &NavigationBar::appearance()
{
    // Built once, on first call, with systemFont(17, true) as the title font; each bar copies it
    // in its constructor, so later edits reach only bars made afterwards.
    static Appearance look = [] {
        Appearance a;
        a.titleFont = systemFont(17, true);
        return a;
    }();
    return look;
}

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent)
    , m_look(appearance())
{
    // paintEvent fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_NoSystemBackground);
}

void NavigationBar::setBarTintColor(const QColor &color)
{
    m_look.barTintColor = color;
    // Bar tint, background and shadow only affect painting, so a repaint is enough and no widgets
    // are rebuilt.
    update();
}

void NavigationBar::setBackgroundImage(const QPixmap &image)
{
    m_look.backgroundImage = image;
    update();
}

void NavigationBar::setShadowImage(const QPixmap &image)
{
    m_look.shadowImage = image;
    update();
}

void NavigationBar::setTintColor(const QColor &color)
{
    m_look.tintColor = color;
    // Button title colours are set from the tint when buttons are made, so the buttons must be
    // recreated to pick up a new tint.
    rebuild();
}

void NavigationBar::setTitleTextAttributes(const QFont &font, const QColor &color)
{
    m_look.titleFont = font;
    m_look.titleColor = color;
    rebuild();
}

void NavigationBar::setTopInset(int inset)
{
    // layoutStack sets the inset on every layout; an unchanged value skips the relayout.
    if (inset == m_topInset)
        return;
    m_topInset = inset;
    layoutItems();
}

void NavigationBar::setItem(NavigationItem *item, bool showsBack, const QString &backTitle)
{
    // Without this, changes to the previously shown item would keep rebuilding this bar.
    if (m_itemConnection)
        disconnect(m_itemConnection);
    m_item = item;
    m_showsBack = showsBack;
    m_backTitle = backTitle;
    if (item)
        m_itemConnection = connect(item, &NavigationItem::changed, this, &NavigationBar::rebuild);
    rebuild();
}

QList<QWidget *> NavigationBar::leftWidgets() const
{
    QList<QWidget *> list;
    // Fixed-space slots have no widget, and QPointer turns a destroyed widget into null, so both
    // are skipped.
    for (const Slot &s : m_left) {
        if (s.widget)
            list.append(s.widget);
    }
    return list;
}

QList<QWidget *> NavigationBar::rightWidgets() const
{
    QList<QWidget *> list;
    for (const Slot &s : m_right) {
        if (s.widget)
            list.append(s.widget);
    }
    return list;
}

QWidget *NavigationBar::widgetFor(BarButtonItem *item)
{
    // A custom view belongs to its item and is not added to m_made, so rebuild only hides it and
    // never deletes it.
    if (QWidget *custom = item->customView())
        return custom;
    auto *button = new Button(ButtonType::System, this);
    button->setFont(systemFont(16));
    if (!item->image().isNull())
        button->setImage(item->image().pixmap(QSize(28, 28)));
    button->setTitle(item->title());
    // An item's own valid tint wins over the bar's tint.
    button->setTitleColor(item->tintColor().isValid() ? item->tintColor() : m_look.tintColor);
    button->setEnabled(item->isEnabled());
    // The button can outlive the item; the guard turns a tap after the item's destruction into a
    // no-op.
    QPointer<BarButtonItem> guard(item);
    button->addTarget(
        [guard](Control *) {
            if (guard)
                guard->trigger();
        },
        TouchUpInside);
    button->sizeToFit();
    m_made.append(button);
    return button;
}

void NavigationBar::rebuild()
{
    // Hide what the previous item showed; custom views stay with their items.
    for (const Slot &s : m_left + m_right) {
        if (s.widget)
            s.widget->hide();
    }
    if (m_titleWidget)
        m_titleWidget->hide();
    // Later: the button being tapped may be the reason for this rebuild.
    for (QWidget *w : m_made) {
        w->hide();
        w->deleteLater();
    }
    m_made.clear();
    // Connections to the previous bar button items are dropped so that only the items shown now
    // trigger rebuilds.
    for (const auto &c : m_itemConnections)
        disconnect(c);
    m_itemConnections.clear();
    m_left.clear();
    m_right.clear();
    m_titleWidget = nullptr;
    // With no item, only the background and bottom line are drawn.
    if (!m_item) {
        update();
        return;
    }
    auto place = [this](BarButtonItem *item, QList<Slot> &list) {
        if (!item)
            return;
        m_itemConnections.append(connect(item, &BarButtonItem::changed, this, &NavigationBar::rebuild));
        if (item->isFixedSpace()) {
            // A fixed space is a slot with no widget and the item's width as a gap.
            list.append({nullptr, item->width()});
            return;
        }
        QWidget *w = widgetFor(item);
        if (w->parentWidget() != this)
            w->setParent(this);
        w->show();
        list.append({w, 0});
    };
    const QList<BarButtonItem *> left = m_item->leftBarButtonItems();
    // The back button appears only when the item has no left items, a screen lies below, and the
    // item does not hide it.
    if (left.isEmpty() && m_showsBack && !m_item->hidesBackButton()) {
        auto *back = new Button(ButtonType::System, this);
        back->setFont(systemFont(17));
        // An empty back title falls back to a fixed default text after the prefix mark.
        back->setTitle(QStringLiteral("\u2039 ") + (m_backTitle.isEmpty() ? QStringLiteral("返回") : m_backTitle));
        back->setTitleColor(m_look.tintColor);
        back->addTarget([this](Control *) { emit backRequested(); }, TouchUpInside);
        back->sizeToFit();
        back->show();
        m_made.append(back);
        m_left.append({back, 0});
    }
    for (BarButtonItem *item : left)
        place(item, m_left);
    for (BarButtonItem *item : m_item->rightBarButtonItems())
        place(item, m_right);
    // A custom title view is adopted and kept across rebuilds; otherwise a centred label is made
    // and deleted on the next rebuild.
    if (QWidget *tv = m_item->titleView()) {
        if (tv->parentWidget() != this)
            tv->setParent(this);
        tv->show();
        m_titleWidget = tv;
    } else {
        auto *label = new Label(this);
        label->setFont(m_look.titleFont);
        label->setTextColor(m_look.titleColor);
        label->setTextAlignment(TextAlignment::Center);
        label->setText(m_item->title());
        label->show();
        m_made.append(label);
        m_titleWidget = label;
    }
    layoutItems();
    update();
}

void NavigationBar::layoutItems()
{
    const int h = NavigationController::BarHeight;
    const int top = m_topInset;
    const int w = width();
    auto sizeOf = [](QWidget *widget) {
        const QRectF f = frameOf(widget);
        return f.size().isEmpty() ? QSizeF(widget->sizeHint()) : f.size();
    };
    // Items keep 16 points from the bar's edges (20 on the widest phones), 8 between them.
    const qreal margin = w >= 414 ? 20 : 16;
    qreal x = margin;
    for (const Slot &s : m_left) {
        if (!s.widget) {
            x += s.space;
            continue;
        }
        const QSizeF size = sizeOf(s.widget);
        // Centred vertically in the 44-point band under the inset: with a 20-point inset and a
        // 30-point-high button, y = 20 + 7 = 27.
        setFrame(s.widget, QRectF(x, top + (h - size.height()) / 2, size.width(), size.height()));
        x += size.width() + 8;
    }
    // leftEnd includes the 8-point gap after the last left item.
    const qreal leftEnd = x;
    qreal r = w - margin;
    for (const Slot &s : m_right) {
        if (!s.widget) {
            r -= s.space;
            continue;
        }
        const QSizeF size = sizeOf(s.widget);
        // Right slots fill from the right edge inwards, so the first right item sits nearest the
        // edge.
        r -= size.width();
        setFrame(s.widget, QRectF(r, top + (h - size.height()) / 2, size.width(), size.height()));
        r -= 8;
    }
    if (m_titleWidget) {
        if (qobject_cast<Label *>(m_titleWidget) && m_made.contains(m_titleWidget)) {
            // The title is centred in the bar, kept clear of the items.
            const qreal side = std::max(leftEnd, w - r);
            setFrame(m_titleWidget, QRectF(side, top, std::max<qreal>(0, w - 2 * side), h));
        } else {
            setFrame(m_titleWidget, titleViewFrame(leftEnd, r));
        }
    }
}

QRectF NavigationBar::titleViewFrame(qreal leftEnd, qreal rightStart)
{
    // The size the owner gave the title view; a width this bar narrowed earlier does not count.
    QSizeF natural = frameOf(m_titleWidget).size();
    if (natural.isEmpty())
        natural = QSizeF(m_titleWidget->sizeHint());
    // If the view still has exactly the size this bar gave it last time, the remembered natural
    // size is used, so one narrowing does not shrink it for good.
    if (m_titleFit.view == m_titleWidget && natural == m_titleFit.given)
        natural = m_titleFit.natural;
    // Centred in the bar when it fits between the items, else moved towards the free side and,
    // if still too wide, narrowed to the space between them.
    const int h = NavigationController::BarHeight;
    const qreal free = std::max<qreal>(0, rightStart - leftEnd);
    const qreal fitted = std::min(natural.width(), free);
    const qreal height = std::min<qreal>(natural.height(), h);
    // With w = 375, leftEnd = 84 and rightStart = 311: a 100-wide view gets x = 137.5, centred; a
    // 220-wide view would be centred at 77.5 but is clamped to 84.
    const qreal x = std::clamp((width() - fitted) / 2, leftEnd, std::max(leftEnd, rightStart - fitted));
    const QRectF frame(x, m_topInset + (h - height) / 2, fitted, height);
    m_titleFit = {m_titleWidget, natural, frame.size()};
    return frame;
}

void NavigationBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    if (!m_look.backgroundImage.isNull())
        p.drawPixmap(r, m_look.backgroundImage);
    else
        p.fillRect(r, m_look.barTintColor);
    if (!m_look.shadowImage.isNull())
        p.drawPixmap(QRect(0, r.height() - 1, r.width(), 1), m_look.shadowImage);
    else
        p.fillRect(QRect(0, r.height() - 1, r.width(), 1), QColor(0, 0, 0, 50));
}

} // namespace platform
