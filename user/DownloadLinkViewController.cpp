/*
 * Shows the download link in a read-only text view with two buttons under it. Browse asks the
 * shared application to open the address in the view. Copy puts it on the pasteboard and shows a
 * success note. The address is the stored ShareUrl setting, or kStorePage when that setting is
 * absent. The buttons read the text view's current text, not the setting.
 */
#include "user/DownloadLinkViewController.h"

#include "service/AppSettings.h"

#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"

#include <QUrl>

DownloadLinkViewController::DownloadLinkViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

// Any stored ShareUrl value is used as it is; kStorePage applies only when the setting is absent.
QString DownloadLinkViewController::linkAddress()
{
    if (const OptionalText stored = AppSettings::text(SettingsKey::ShareUrl))
        return *stored;
    return QString::fromLatin1(kStorePage);
}

void DownloadLinkViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    view()->setBackgroundColor(QColor(238, 238, 238));
    const QRectF screen = platform::screenBounds();
    const qreal w = screen.width();

    // Starts 5 below the top and is two fifths of the screen height less 64: on a 667-high screen,
    // 603 * 2 / 5 = 241.2.
    m_textview = new platform::TextView(QRectF(0, 5, w, (screen.height() - 64) * 2 / 5), view());
    m_textview->setBackgroundColor(Qt::white);
    m_textview->setTextColor(QColor(155, 155, 155));
    m_textview->setFont(platform::systemFont(16));
    m_textview->setEditable(false);
    m_textview->setUserInteractionEnabled(false);
    m_textview->setText(linkAddress());

    // The buttons sit 10 below the text view and are w/6 high. On a 375 wide screen, Browse spans
    // 10 to 135 and Copy starts at 145 with width 220, ending 10 from the right edge.
    const qreal top = m_textview->frame().bottom() + 10;
    const qreal first = w / 3;
    m_BrowseBtn = makeButton(QStringLiteral("浏 览"), QRectF(10, top, first, w / 6));
    m_BrowseBtn->addTarget([this](platform::Control *) { BrowseClick(m_BrowseBtn); }, platform::TouchUpInside, this);
    m_CopyBtn = makeButton(QStringLiteral("复 制"), QRectF(20 + first, top, w - 30 - first, w / 6));
    m_CopyBtn->addTarget([this](platform::Control *) { CopyClick(m_CopyBtn); }, platform::TouchUpInside, this);
}

platform::Button *DownloadLinkViewController::makeButton(const QString &title, const QRectF &frame)
{
    auto *button = new platform::Button(frame, view());
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(QColor(46, 148, 220));
    button->setCornerRadius(5);
    button->setClipsToBounds(true);
    return button;
}

void DownloadLinkViewController::BrowseClick(platform::Button *)
{
    // Without a shared application nothing is opened. Before viewDidLoad the text view is null and
    // an empty address is used.
    if (platform::Application *app = platform::Application::shared())
        app->openURL(QUrl(m_textview ? m_textview->text() : QString()));
}

void DownloadLinkViewController::CopyClick(platform::Button *)
{
    // Before viewDidLoad an empty string is copied, yet the success note is still shown.
    platform::Pasteboard::setString(m_textview ? m_textview->text() : QString());
    showSuccess(QStringLiteral("复制成功"));
}
