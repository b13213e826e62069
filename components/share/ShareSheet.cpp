#include "components/share/ShareSheet.h"

#include "platform/ui/BackInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace components {

namespace {

QColor targetColour(ShareTarget target)
{
    switch (target) {
    case ShareTarget::SinaWeibo:
        return QColor(230, 22, 45);
    case ShareTarget::QQ:
        return QColor(18, 183, 245);
    case ShareTarget::QZone:
        return QColor(253, 190, 0);
    case ShareTarget::WeChatSession:
        return QColor(26, 173, 25);
    case ShareTarget::WeChatTimeline:
        return QColor(80, 200, 80);
    }
    return Qt::gray;
}

QString targetGlyph(ShareTarget target)
{
    switch (target) {
    case ShareTarget::SinaWeibo:
        return QStringLiteral("微博");
    case ShareTarget::QQ:
        return QStringLiteral("QQ");
    case ShareTarget::QZone:
        return QStringLiteral("空间");
    case ShareTarget::WeChatSession:
        return QStringLiteral("微信");
    case ShareTarget::WeChatTimeline:
        return QStringLiteral("朋友圈");
    }
    return {};
}

// A round, drawn icon with the target's caption under it.
class TargetTile : public platform::View
{
public:
    TargetTile(ShareTarget target, std::function<void()> onTap, QWidget *parent)
        : platform::View(parent)
        , m_target(target)
        , m_onTap(std::move(onTap))
    {
        setAccessibleName(shareTargetTitle(target));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        platform::View::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal side = 52;
        const QRectF circle((width() - side) / 2, 10, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(targetColour(m_target));
        painter.drawEllipse(circle);
        QFont glyphFont = font();
        glyphFont.setPixelSize(m_target == ShareTarget::WeChatTimeline ? 13 : 16);
        glyphFont.setBold(true);
        painter.setFont(glyphFont);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, targetGlyph(m_target));
        QFont captionFont = font();
        captionFont.setPixelSize(12);
        painter.setFont(captionFont);
        painter.setPen(QColor(80, 80, 80));
        painter.drawText(QRectF(0, circle.bottom() + 6, width(), 16), Qt::AlignCenter, shareTargetTitle(m_target));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    ShareTarget m_target;
    std::function<void()> m_onTap;
};

class CancelBar : public platform::View
{
public:
    CancelBar(std::function<void()> onTap, QWidget *parent)
        : platform::View(parent)
        , m_onTap(std::move(onTap))
    {
        setAccessibleName(QStringLiteral("取消"));
        setBackgroundColor(Qt::white);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        platform::View::paintEvent(event);
        QPainter painter(this);
        painter.fillRect(QRectF(0, 0, width(), 6), QColor(238, 238, 238));
        QFont captionFont = font();
        captionFont.setPixelSize(17);
        painter.setFont(captionFont);
        painter.setPen(QColor(50, 50, 50));
        painter.drawText(QRectF(0, 6, width(), height() - 6), Qt::AlignCenter, QStringLiteral("取消"));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

class TitleLabel : public platform::View
{
public:
    using platform::View::View;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        platform::View::paintEvent(event);
        QPainter painter(this);
        QFont titleFont = font();
        titleFont.setPixelSize(15);
        painter.setFont(titleFont);
        painter.setPen(QColor(100, 100, 100));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("分享到"));
    }
};

// The widget that holds overlays for `widget`'s window: the platform window's overlay layer,
// or the top-level widget itself.
QWidget *overlayHostFor(QWidget *widget)
{
    QWidget *top = widget ? widget->window() : nullptr;
    if (auto *window = qobject_cast<platform::Window *>(top))
        return window->overlayParent();
    return top;
}

} // namespace

ShareSheet::ShareSheet(QWidget *presenter, const QList<ShareTarget> &targets)
    : platform::View(overlayHostFor(presenter))
    , m_host(overlayHostFor(presenter))
    , m_targets(targets)
{
    setBackgroundColor(QColor(0, 0, 0, 102));
    m_panel = new platform::View(this);
    m_panel->setBackgroundColor(Qt::white);
    auto *title = new TitleLabel(m_panel);
    title->setFrame(QRectF(0, 0, 0, kTitleHeight));
    for (ShareTarget target : m_targets)
        m_tiles.append(new TargetTile(
            target, [this, target] { pick(target); }, m_panel));
    m_cancel = new CancelBar([this] { cancel(); }, m_panel);
    if (m_host) {
        m_host->installEventFilter(this);
        setGeometry(m_host->rect());
    }
    layoutSubviews();
    // The desktop's back keys cancel, as the cancel bar does.
    platform::setBackAction(this, [this] { cancel(); });
    show();
    raise();
}

void ShareSheet::layoutSubviews()
{
    const qreal w = width();
    const int rows = (int(m_tiles.size()) + kColumns - 1) / kColumns;
    const qreal panelHeight = kTitleHeight + rows * kTileHeight + kCancelHeight;
    m_panel->setFrame(QRectF(0, height() - panelHeight, w, panelHeight));
    if (auto *title = m_panel->findChild<TitleLabel *>(QString(), Qt::FindDirectChildrenOnly))
        title->setFrame(QRectF(0, 0, w, kTitleHeight));
    const qreal tileWidth = w / kColumns;
    for (int i = 0; i < m_tiles.size(); ++i) {
        auto *tile = static_cast<platform::View *>(m_tiles[i]);
        tile->setFrame(
            QRectF((i % kColumns) * tileWidth, kTitleHeight + (i / kColumns) * kTileHeight, tileWidth, kTileHeight));
    }
    static_cast<platform::View *>(m_cancel)->setFrame(QRectF(0, panelHeight - kCancelHeight, w, kCancelHeight));
}

bool ShareSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        setGeometry(m_host->rect());
    return platform::View::eventFilter(watched, event);
}

void ShareSheet::mouseReleaseEvent(QMouseEvent *event)
{
    // Only taps on the dimmed part reach the sheet itself.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        cancel();
}

} // namespace components
