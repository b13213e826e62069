/*
 * Draws the custom tab strip. Each TabStripButton mirrors one tab bar item, refreshes its images
 * and title when the item signals a change, and places the title below the image. TabBarView lays
 * up to kMaxButtons buttons side by side and tags each with its index. It reports a tap to its
 * delegate before moving the selection. showSelectedTag moves the selection without telling the
 * delegate.
 */
#include "app/TabBarView.h"

#include "platform/ui/Label.h"

const QColor TabStripButton::kTitleGrey(135, 135, 135);
const QColor TabStripButton::kSelectedTitleBlue(25, 137, 244);

TabStripButton::TabStripButton(QWidget *parent)
    : platform::Button(platform::ButtonType::Custom, parent)
{
    setUp();
}

TabStripButton::TabStripButton(const QRectF &frame, QWidget *parent)
    : TabStripButton(parent)
{
    setFrame(frame);
}

void TabStripButton::setUp()
{
    setAdjustsImageWhenHighlighted(false);
    setImageContentMode(platform::ContentMode::Center);
    titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    setFont(platform::systemFont(12));
    setTitleColor(kTitleGrey, platform::StateNormal);
    setTitleColor(kSelectedTitleBlue, platform::StateSelected);
}

void TabStripButton::setItem(platform::TabBarItem *item)
{
    // The old connection is dropped first, so a replaced item's later changes cannot overwrite the
    // new item's look.
    disconnect(m_observation);
    m_item = item;
    if (item)
        m_observation = connect(item, &platform::TabBarItem::changed, this, &TabStripButton::refresh);
    refresh();
}

void TabStripButton::refresh()
{
    if (!m_item)
        return;
    setImage(m_item->image(), platform::StateNormal);
    setImage(m_item->selectedImage(), platform::StateSelected);
    setTitle(m_item->title(), platform::StateNormal);
    // The badge is followed but not shown.
}

QRectF TabStripButton::titleRectForContentRect(const QRectF &) const
{
    // The title sits 3 points below the image's height. For example, a 24-point image in a
    // 49-point button gives a title rectangle at y 27 with height 22.
    const qreal h = imageForState(platform::StateNormal).deviceIndependentSize().height();
    const QRectF b = bounds();
    return QRectF(0, h + 3, b.width(), b.height() - h - 3);
}

QRectF TabStripButton::imageRectForContentRect(const QRectF &contentRect) const
{
    const qreal h = imageForState(platform::StateNormal).deviceIndependentSize().height();
    // The image gets the full width and its own height plus 10, and is centred there by the
    // content mode.
    return QRectF(0, 0, contentRect.width(), h + 10);
}

TabBarView::TabBarView(const QRectF &frame, QWidget *parent)
    : platform::View(frame, parent)
{}

void TabBarView::createBarButtonWithItem(platform::TabBarItem *item)
{
    if (m_btnNumber >= kMaxButtons)
        return;
    auto *button = new TabStripButton;
    button->setItem(item);
    // The target fires on TouchDown, so a tab is selected on press rather than on release.
    button->addTarget([this](platform::Control *sender) { buttonClick(static_cast<TabStripButton *>(sender)); },
                      platform::TouchDown, this);
    addSubview(button);
    button->setTag(int(m_btnNumber));
    // The first button is selected as it is made, which reports tab 0 to the delegate with from
    // set to kNoButton.
    if (m_btnNumber == 0)
        buttonClick(button);
    // Every button takes a third of the width, measured once here. For example, a strip 375 wide
    // puts button 2 at x 250 with width 125.
    const qreal w = bounds().width() / 3;
    button->setFrame(QRectF(w * qreal(m_btnNumber), 0, w, bounds().height()));
    ++m_btnNumber;
}

void TabBarView::buttonClick(TabStripButton *button)
{
    if (!button)
        return;
    if (m_delegate) {
        const quint64 from = m_selectedButton ? quint64(m_selectedButton->tag()) : kNoButton;
        // The delegate hears of every tap before the selection moves, including a tap on the
        // button already selected, where from equals to.
        m_delegate->tabBarDidSelectButtonFrom(this, from, quint64(button->tag()));
    }
    if (m_selectedButton)
        m_selectedButton->setSelected(false);
    button->setSelected(true);
    m_selectedButton = button;
}

void TabBarView::showSelectedTag(int tag)
{
    TabStripButton *button = buttonWithTag(tag);
    // Returns early for an unknown tag or the current button. Since the delegate is not called, a
    // selection made in code does not loop back.
    if (!button || button == m_selectedButton)
        return;
    if (m_selectedButton)
        m_selectedButton->setSelected(false);
    button->setSelected(true);
    m_selectedButton = button;
}

TabStripButton *TabBarView::buttonWithTag(int tag) const
{
    for (QObject *child : children()) {
        auto *button = qobject_cast<TabStripButton *>(child);
        if (button && button->tag() == tag)
            return button;
    }
    return nullptr;
}
