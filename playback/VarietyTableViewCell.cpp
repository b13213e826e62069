#include "playback/VarietyTableViewCell.h"

#include "platform/ui/Label.h"

namespace {
const QColor kAccent(46, 148, 220);
constexpr qreal kInset = 5;
} // namespace

VarietyTableViewCell::VarietyTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, reuseIdentifier, parent)
{
    setBackgroundColor(QColor(238, 238, 238));
    contentView()->setBackgroundColor(QColor(238, 238, 238));
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    auto *label = new platform::Label(contentView());
    label->setFont(platform::systemFont(14));
    label->setTextColor(Qt::black);
    label->setBackgroundColor(Qt::white);
    label->setBorderWidth(1);
    label->setBorderColor(QColor(209, 209, 209));
    label->setClipsToBounds(true);
    m_name = label;
}

void VarietyTableViewCell::fill(const OptionalText &tag, const OptionalText &introduction, bool current)
{
    m_name->setText(tag.value_or(QString()) + introduction.value_or(QString()));
    m_name->setBackgroundColor(current ? kAccent : QColor(Qt::white));
}

void VarietyTableViewCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const QRectF bounds = contentView()->rect();
    m_name->setFrame(QRectF(kInset * 2, kInset, bounds.width() - kInset * 4, bounds.height() - kInset * 2));
}
