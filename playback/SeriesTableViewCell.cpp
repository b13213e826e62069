#include "playback/SeriesTableViewCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace {
const QColor kAccent(46, 148, 220);
}

SeriesTableViewCell::SeriesTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, reuseIdentifier, parent)
{
    setBackgroundColor(QColor(238, 238, 238));
    contentView()->setBackgroundColor(QColor(238, 238, 238));
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const qreal width = platform::screenBounds().width();
    const qreal buttonWidth = (width - 10) / 5;
    for (int i = 0; i < kButtonsPerRow; ++i) {
        auto *button = new platform::Button(QRectF(i * (buttonWidth + 2), 2, buttonWidth, (width - 10) / 10), this);
        button->setBackgroundColor(Qt::white);
        button->setTitleColor(Qt::black);
        button->setFont(platform::systemFont(14));
        button->setCornerRadius(2);
        button->setClipsToBounds(true);
        button->setTag(i + 1);
        button->addTarget([this, button](platform::Control *) { btnclick(button); }, platform::TouchUpInside, this);
        m_buttons.append(button);
    }
}

qreal SeriesTableViewCell::rowHeight(qreal screenWidth)
{
    return (screenWidth - 10) / 10 + 3;
}

platform::Button *SeriesTableViewCell::button(int tag) const
{
    return tag >= 1 && tag <= m_buttons.size() ? m_buttons.at(tag - 1).data() : nullptr;
}

void SeriesTableViewCell::btnclick(platform::Button *button)
{
    if (button && m_delegate)
        m_delegate->seriesTableViewBtnDelegate(this, button->tag() - 1);
}

void SeriesTableViewCell::clearButtonBackgrounds()
{
    for (const auto &button : m_buttons)
        button->setBackgroundColor(Qt::white);
}

void SeriesTableViewCell::setButtonBackground(int tag)
{
    clearButtonBackgrounds();
    if (platform::Button *chosen = button(tag))
        chosen->setBackgroundColor(kAccent);
}

void SeriesTableViewCell::setButtonTitle(const QString &title, int tag)
{
    if (platform::Button *target = button(tag))
        target->setTitle(title, platform::StateNormal);
}

// A reused cell may have hidden buttons of an earlier, shorter row: show the ones it needs.
void SeriesTableViewCell::setCellNumber(int n)
{
    for (int tag = 1; tag <= kButtonsPerRow; ++tag)
        button(tag)->setHidden(tag > n);
}

void SeriesTableViewCell::fillRow(const QStringList &pageTags, int row, int currentPosition)
{
    const int first = row * kButtonsPerRow;
    int shown = 0;
    for (int i = first; i < first + kButtonsPerRow && i < pageTags.size(); ++i, ++shown)
        setButtonTitle(pageTags.at(i), i % kButtonsPerRow + 1);
    setCellNumber(shown);
    if (currentPosition >= first && currentPosition < first + shown)
        setButtonBackground(currentPosition % kButtonsPerRow + 1);
    else
        clearButtonBackgrounds();
}
