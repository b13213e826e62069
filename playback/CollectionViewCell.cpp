/*
 * An episode cell whose single custom button fills the content view and draws the title, border
 * and marked colour; fill sets the look and layoutSubviews keeps the button sized to the cell.
 */
#include "playback/CollectionViewCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {
const QColor kAccent(46, 148, 220);
}

CollectionViewCell::CollectionViewCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::CollectionViewCell(reuseIdentifier, parent)
{
    setBackgroundColor(Qt::transparent);
    auto *button = new platform::Button(platform::ButtonType::Custom, contentView());
    button->setUserInteractionEnabled(false);
    button->setBorderWidth(0.5);
    button->setBorderColor(QColor(179, 179, 179));
    button->setCornerRadius(2);
    button->setClipsToBounds(true);
    button->setTitleColor(Qt::white);
    button->setFont(platform::systemFont(13));
    m_SelectBtn = button;
}

void CollectionViewCell::fill(const QString &title, bool marked)
{
    setBackgroundColor(Qt::transparent);
    m_SelectBtn->setTitle(title, platform::StateNormal);
    // An unmarked cell gets a clear background, so a reused cell that was marked before loses its
    // accent colour.
    m_SelectBtn->setBackgroundColor(marked ? kAccent : QColor(Qt::transparent));
}

void CollectionViewCell::layoutSubviews()
{
    platform::CollectionViewCell::layoutSubviews();
    m_SelectBtn->setFrame(contentView()->rect());
}
