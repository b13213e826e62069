#include "shell/KVRSearchButton.h"

#include "resources/Images.h"

#include "platform/ui/Label.h"

namespace {
const QColor kBorderGrey(138, 138, 138);
const QColor kFieldBackground(50, 50, 50);
const QColor kTextGrey(207, 207, 207);
} // namespace

KVRSearchButton::KVRSearchButton(const QRectF &frame, QWidget *parent)
    : platform::View(frame, parent)
{
    submitViews();
}

void KVRSearchButton::submitViews()
{
    const qreal w = bounds().width();
    const qreal h = bounds().height();

    auto *container = new platform::View(QRectF(0, 0, w, h), this);
    container->setCornerRadius(h / 2);
    container->setBorderColor(kBorderGrey);
    container->setBorderWidth(1);
    container->setBackgroundColor(kFieldBackground);
    container->setClipsToBounds(true);

    auto *spacer = new platform::View(QRectF(0, 0, 10, h), container);
    spacer->setBackgroundColor(kFieldBackground);

    m_Field = new platform::TextField(QRectF(10, 0, w - 10 - h / 2, h), container);
    m_Field->setEditingEnabled(false);
    // Touches go to the box, whose screen handles the tap.
    m_Field->setUserInteractionEnabled(false);
    m_Field->setTextColor(kTextGrey);
    m_Field->setPlaceholder(QStringLiteral("搜索"));
    m_Field->setFont(platform::systemFont(14));

    m_vi = new platform::ImageView(QRectF(w - 25, h * 0.25, h * 0.5, h * 0.5), container);
    m_vi->setImage(resources::image(QStringLiteral("搜索-图标")));
}
