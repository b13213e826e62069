#include "user/SettingsTableViewCell.h"

SettingsTableViewCell::SettingsTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, reuseIdentifier, parent)
{
    m_text = new platform::Label(contentView());
    m_text->setFont(platform::systemFont(16));
    m_switchBtn = new platform::Switch(contentView());
}

void SettingsTableViewCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const QRectF bounds = contentView()->rect();
    const QSizeF size = m_switchBtn->sizeThatFits(bounds.size());
    m_switchBtn->setFrame(QRectF(bounds.width() - size.width() - kMargin, (bounds.height() - size.height()) / 2,
                                 size.width(), size.height()));
    m_text->setFrame(QRectF(kMargin, 0, m_switchBtn->frame().x() - 2 * kMargin, bounds.height()));
}
