/*
 * Builds a rounded dark search box and reports its editing to a delegate; a static helper also
 * places one in a screen's navigation bar with a search button. The constructor builds the
 * subviews once through submitViews. Every editing event runs SearchValueChanged, which shows the
 * clear button only while there is text and then tells the delegate. The clear button empties the
 * text and hides itself before it notifies, and the return key's answer comes from the delegate,
 * false when none is set.
 */
#include "catalogue/KVRSearchTextField.h"

#include "resources/Images.h"
#include "shell/Adapter.h"

#include "platform/ui/Control.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Label.h"

KVRSearchTextField::KVRSearchTextField(const QRectF &frame, QWidget *parent)
    : platform::View(frame, parent)
{
    submitViews();
}

void KVRSearchTextField::submitViews()
{
    const QRectF r = bounds();
    const QColor grey(50, 50, 50);
    auto *background = new platform::View(r, this);
    // Clipping lets the corner radius cut the children at the rounded edges too.
    background->setClipsToBounds(true);
    background->setCornerRadius(Adapter::valueWithValue(15));
    background->setBackgroundColor(grey);
    // The field follows its own width (the navigation bar narrows it to fit between its items).
    background->setAutoresizingMask(platform::FlexibleWidth);
    auto *edge = new platform::View(QRectF(0, 0, 10, r.height()), background);
    edge->setBackgroundColor(grey);
    // The text starts 10 in and leaves 35 at the right. In a 200-wide field, the text runs 10 to
    // 175, the icon 175 to 190 and the clear button 170 to 195, on top of the icon.
    m_Field = new platform::TextField(QRectF(10, 0, r.width() - 35, r.height()), background);
    m_Field->setAutoresizingMask(platform::FlexibleWidth);
    m_Field->setTextColor(Qt::white);
    m_Field->setFont(platform::systemFont(14));
    m_Field->setReturnKeyType(platform::ReturnKeyType::Search);
    m_Field->setPlaceholder(QString());
    m_Field->setPlaceholderColor(Qt::white);
    m_Field->setDelegate(this);
    // One handler for begin, change and end, so the clear button's visibility is also set again on
    // focus and on leaving the field.
    m_Field->addTarget([this](platform::Control *) { SearchValueChanged(); },
                       platform::EditingDidBegin | platform::EditingChanged | platform::EditingDidEnd
                           | platform::EditingDidEndOnExit,
                       this);
    m_vi = new platform::ImageView(QRectF(r.width() - 25, 7, 15, 15), background);
    // A flexible left margin keeps the icon, and below it the clear button, pinned to the right
    // edge while the width follows the box.
    m_vi->setAutoresizingMask(platform::FlexibleLeftMargin);
    m_vi->setImage(resources::image(QStringLiteral("搜索-图标")));
    m_clearBtn = new platform::Button(QRectF(r.width() - 30, 2.5, 25, 25), background);
    m_clearBtn->setAutoresizingMask(platform::FlexibleLeftMargin);
    m_clearBtn->setImage(resources::image(QStringLiteral("搜索-清除按钮")));
    // Hidden at first; SearchValueChanged shows it once there is text.
    m_clearBtn->setHidden(true);
    m_clearBtn->addTarget([this](platform::Control *) { clearClicked(); }, platform::TouchUpInside, this);
}

void KVRSearchTextField::SearchValueChanged()
{
    m_clearBtn->setHidden(m_Field->text().isEmpty());
    if (m_delegate)
        m_delegate->KVRSearchFieldSearchValueChanged(this, m_Field);
}

void KVRSearchTextField::clearClicked()
{
    m_Field->setText(QString());
    m_clearBtn->setHidden(true);
    if (m_delegate)
        m_delegate->KVRSearchFieldClearClick(this, m_clearBtn);
}

bool KVRSearchTextField::textFieldShouldReturn(platform::TextField *)
{
    // With no delegate the return key is refused.
    return m_delegate ? m_delegate->KVRSearchFieldTextFieldShouldReturn(this, m_Field) : false;
}

KVRSearchTextField *KVRSearchTextField::installInNavigationBar(platform::ViewController *screen,
                                                               KVRSearchTextFieldDelegate *delegate,
                                                               std::function<void()> search,
                                                               platform::Button **button)
{
    const qreal w = screen->view()->bounds().width();
    auto *searchButton = new platform::Button(QRectF(0, 0, 40, 44));
    searchButton->setTitle(QStringLiteral("搜索"));
    searchButton->setFont(platform::systemFont(17));
    searchButton->setTitleColor(Qt::white);
    searchButton->addTarget([search = std::move(search)](platform::Control *) { search(); }, platform::TouchUpInside,
                            screen);
    // The caller gets the button only when it passes somewhere to put it.
    if (button)
        *button = searchButton;
    screen->navigationItem()->setRightBarButtonItems(
        {platform::BarButtonItem::fixedSpace(-10), new platform::BarButtonItem(searchButton)});
    // On a 375-wide screen the holder and the field are 260 × 30. The field follows the holder's
    // width through its resizing mask.
    auto *titleView = new platform::View(QRectF(0, 0, w - 115, 30));
    auto *field = new KVRSearchTextField(QRectF(0, 0, w - 115, 30), titleView);
    field->setAutoresizingMask(platform::FlexibleWidth);
    field->setDelegate(delegate);
    screen->navigationItem()->setTitleView(titleView);
    return field;
}
