#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <limits>

class TabBarView;

// A button of the tab strip mirroring one tab item: its image above its title, grey normally
// and blue when selected.
class TabStripButton : public platform::Button
{
    Q_OBJECT
public:
    explicit TabStripButton(QWidget *parent = nullptr);
    explicit TabStripButton(const QRectF &frame, QWidget *parent = nullptr);

    platform::TabBarItem *item() const { return m_item; }
    // Mirrors the item now and after every change of its title, images or badge.
    void setItem(platform::TabBarItem *item);

    QRectF titleRectForContentRect(const QRectF &contentRect) const override;
    QRectF imageRectForContentRect(const QRectF &contentRect) const override;

    static const QColor kTitleGrey;
    static const QColor kSelectedTitleBlue;

private:
    void setUp();
    void refresh();

    QPointer<platform::TabBarItem> m_item;
    QMetaObject::Connection m_observation;
};

// Told when a strip button is touched; both operations are optional.
class TabBarViewDelegate
{
public:
    virtual ~TabBarViewDelegate() = default;
    // from: the tag of the button selected before (all bits set when there was none).
    virtual void tabBarDidSelectButtonFrom(TabBarView *tabBar, quint64 from, quint64 to)
    {
        Q_UNUSED(tabBar);
        Q_UNUSED(from);
        Q_UNUSED(to);
    }
    virtual void tabBarDidClickPlusButton(TabBarView *tabBar) { Q_UNUSED(tabBar); }
};

// The strip of three buttons that replaces the platform's tab buttons.
class TabBarView : public platform::View
{
    Q_OBJECT
public:
    explicit TabBarView(const QRectF &frame, QWidget *parent = nullptr);

    static constexpr quint64 kNoButton = std::numeric_limits<quint64>::max();
    static constexpr qint64 kMaxButtons = 3;

    // Adds a button mirroring the item; the first one selects itself. Ignored after three.
    void createBarButtonWithItem(platform::TabBarItem *item);
    // Selection by a touch-down: tells the delegate, then moves the selected state.
    void buttonClick(TabStripButton *button);

    TabBarViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TabBarViewDelegate *delegate) { m_delegate = delegate; }
    qint64 btnNumber() const { return m_btnNumber; }
    void setBtnNumber(qint64 number) { m_btnNumber = number; }
    TabStripButton *selectedButton() const { return m_selectedButton; }
    // Only stores.
    void setSelectedButton(TabStripButton *button) { m_selectedButton = button; }

    // The strip's button with the tag, or nothing.
    TabStripButton *buttonWithTag(int tag) const;
    // Shows the button with the tag selected without telling the delegate (a tab change made
    // in code); nothing when there is no such button.
    void showSelectedTag(int tag);

private:
    TabBarViewDelegate *m_delegate = nullptr;
    qint64 m_btnNumber = 0;
    QPointer<TabStripButton> m_selectedButton;
};
