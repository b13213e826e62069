#pragma once

#include "platform/ui/ViewController.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace platform {

// The bar of a navigation controller, showing the top screen's navigation item (back button,
// left items, title or title view, right items) in its lower 44 points.
class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    // Defaults every new bar starts from (set once at start-up to style all bars).
    struct Appearance
    {
        QColor barTintColor = QColor(247, 247, 247);
        QPixmap backgroundImage;
        QPixmap shadowImage;
        QColor tintColor = QColor(0, 122, 255);
        QFont titleFont;
        QColor titleColor = Qt::black;
    };
    static Appearance &appearance();

    explicit NavigationBar(QWidget *parent = nullptr);

    QColor barTintColor() const { return m_look.barTintColor; }
    void setBarTintColor(const QColor &color);
    QPixmap backgroundImage() const { return m_look.backgroundImage; }
    void setBackgroundImage(const QPixmap &image);
    QPixmap shadowImage() const { return m_look.shadowImage; }
    void setShadowImage(const QPixmap &image);
    QColor tintColor() const { return m_look.tintColor; }
    void setTintColor(const QColor &color);
    QFont titleFont() const { return m_look.titleFont; }
    QColor titleColor() const { return m_look.titleColor; }
    void setTitleTextAttributes(const QFont &font, const QColor &color);

    // Shows `item`; the back button appears when `showsBack` unless the item hides it or has
    // left items of its own.
    void setItem(NavigationItem *item, bool showsBack, const QString &backTitle);
    NavigationItem *item() const { return m_item; }
    // Space above the items (the status bar's height when it shows).
    void setTopInset(int inset);
    int topInset() const { return m_topInset; }
    // The widgets now shown for the left and right items and the title (tests, layout).
    QList<QWidget *> leftWidgets() const;
    QList<QWidget *> rightWidgets() const;
    QWidget *titleWidget() const { return m_titleWidget; }

signals:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutItems();
    QRectF titleViewFrame(qreal leftEnd, qreal rightStart);
    QWidget *widgetFor(BarButtonItem *item);

    Appearance m_look;
    QPointer<NavigationItem> m_item;
    bool m_showsBack = false;
    QString m_backTitle;
    int m_topInset = 20;
    QList<QWidget *> m_made; // buttons the bar made for plain items and the back button
    // Left and right slots: a widget, or nothing for a fixed space of the given width.
    struct Slot
    {
        QPointer<QWidget> widget;
        qreal space = 0;
    };
    QList<Slot> m_left, m_right;
    QPointer<QWidget> m_titleWidget;
    // A custom title view's own size, kept while the bar has narrowed it to fit between items.
    struct TitleFit
    {
        QPointer<QWidget> view;
        QSizeF natural, given;
    };
    TitleFit m_titleFit;
    QMetaObject::Connection m_itemConnection;
    QList<QMetaObject::Connection> m_itemConnections;
};

} // namespace platform
