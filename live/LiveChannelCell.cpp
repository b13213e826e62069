#include "live/LiveChannelCell.h"

#include "platform/ui/Animation.h"

namespace {

QFont arial(qreal size)
{
    QFont font = platform::systemFont(size);
    font.setFamilies({QStringLiteral("Arial"), platform::systemFont(size).family()});
    return font;
}

platform::Label *whiteLabel(const QRectF &frame, QWidget *parent)
{
    auto *label = new platform::Label(frame, parent);
    label->setTextColor(Qt::white);
    label->setFont(arial(14));
    return label;
}

} // namespace

LiveChannelCell::LiveChannelCell(qreal w)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier)
{
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    m_blackView = new platform::View(QRectF(0, 0, w, kHeight), this);
    m_blackView->setBackgroundColor(Qt::black);
    m_numberLabel = whiteLabel(QRectF(0, 0, w / 10, 44), m_blackView);
    m_numberLabel->setTextAlignment(platform::TextAlignment::Center);
    const qreal lineX = m_numberLabel->frame().right() + 2;
    m_lineView = new platform::View(QRectF(lineX, 2, 2, 40), m_blackView);
    m_lineView->setBackgroundColor(Qt::white);
    const qreal textX = m_lineView->frame().right() + 5;
    const qreal textWidth = w - m_lineView->frame().right() - 15;
    m_channelName = whiteLabel(QRectF(textX, 2, textWidth, 18), m_blackView);
    m_programmeName = whiteLabel(QRectF(textX, 24, textWidth, 18), m_blackView);
}

void LiveChannelCell::show(int row, const LiveChannelModel &channel)
{
    m_numberLabel->setText(QString::number(row + 1));
    m_channelName->setText(channel.Name().value_or(QString()));
    m_programmeName->setText(channel.NowProgram().value_or(QString()));
}

void LiveChannelCell::flash()
{
    QPointer<platform::View> black(m_blackView);
    platform::Animation::animate(
        300,
        [black] {
            if (black)
                black->setBackgroundColor(Qt::gray);
        },
        [black](bool) {
            if (black)
                black->setBackgroundColor(Qt::black);
        });
}
