/*
 * Keeps local notifications in memory as shared entries, each with its own one-shot scheduler
 * timer, and shows a banner on the key window when one fires. Scheduling turns the wall-clock
 * delay to the fire date into a deadline on the platform scheduler. Each timer callback holds its
 * entry only weakly, so an entry dropped by cancelAllLocalNotifications or by its own one-shot
 * firing cannot fire. A daily entry moves its fire date one calendar day ahead in its zone and
 * pushes its deadline forward by the same span. One banner widget is reused while its host stays
 * the same and is hidden kBannerVisibleMs after the latest firing.
 */
#include "components/notifications/LocalNotifications.h"

#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QMouseEvent>
#include <QPainter>

namespace components {

namespace {

QDateTime inZone(const QDateTime &date, const QTimeZone &zone)
{
    // An invalid zone falls back to the system's local time, so day arithmetic follows that zone's
    // clock changes.
    return zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime();
}

// The banner: a dark rounded strip with the application's name and the alert text. A tap
// puts it away.
class Banner : public platform::View
{
public:
    explicit Banner(QWidget *parent)
        : platform::View(parent)
    {
        setBackgroundColor(QColor(30, 30, 30, 235));
        setCornerRadius(10);
        setClipsToBounds(true);
    }

    void setText(const QString &text)
    {
        m_text = text;
        setAccessibleName(text);
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        platform::View::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(46, 148, 220));
        // Layout: a blue square at the top left, the name to its right from x 38, and the body
        // text below from y 34.
        painter.drawRoundedRect(QRectF(10, 10, 20, 20), 5, 5);
        QFont name = font();
        name.setPixelSize(13);
        name.setBold(true);
        painter.setFont(name);
        painter.setPen(QColor(220, 220, 220));
        painter.drawText(QRectF(38, 10, width() - 48, 20), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("Corvanta"));
        QFont body = font();
        body.setPixelSize(14);
        painter.setFont(body);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(10, 34, width() - 20, height() - 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         m_text);
    }

    // A tap only hides the banner; showBanner reuses the same widget for the next firing.
    void mouseReleaseEvent(QMouseEvent *) override { hide(); }

private:
    QString m_text;
};

} // namespace

struct LocalNotificationCenter::Entry
{
    LocalNotification notification; // fireDate is the next firing
    qint64 fireTime = 0; // the same moment in scheduler time
    platform::Timer timer;
};

LocalNotificationCenter &LocalNotificationCenter::shared()
{
    // Made on first call and never deleted.
    static LocalNotificationCenter *center = new LocalNotificationCenter;
    return *center;
}

LocalNotificationCenter::LocalNotificationCenter(QObject *parent)
    : QObject(parent)
{}

LocalNotificationCenter::~LocalNotificationCenter()
{
    cancelAllLocalNotifications();
    m_bannerTimer.invalidate();
    delete m_banner;
}

void LocalNotificationCenter::scheduleLocalNotification(const LocalNotification &notification)
{
    if (!notification.fireDate.isValid())
        return;
    auto entry = std::make_shared<Entry>();
    entry->notification = notification;
    // A past fire date gives a delay of 0, so it fires on the next scheduler turn. A date 1500 ms
    // ahead gives a deadline of now() plus 1500 in scheduler time.
    const qint64 delay = qMax<qint64>(0, QDateTime::currentDateTime().msecsTo(notification.fireDate));
    entry->fireTime = platform::Scheduler::shared().now() + delay;
    // Weak, so the timer's callback does not keep a cancelled or removed entry alive; once it is
    // gone, lock() fails and nothing fires.
    std::weak_ptr<Entry> weak = entry;
    entry->timer = platform::Scheduler::shared().scheduleAt(
        entry->fireTime, 0, false,
        [this, weak] {
            if (auto live = weak.lock())
                fire(live);
        },
        this);
    m_entries.append(entry);
}

void LocalNotificationCenter::cancelAllLocalNotifications()
{
    // The list is emptied before the timers are invalidated, so nothing iterates a list that
    // changes underneath it.
    const auto entries = std::exchange(m_entries, {});
    for (const auto &entry : entries)
        entry->timer.invalidate();
}

QList<LocalNotification> LocalNotificationCenter::scheduledLocalNotifications() const
{
    QList<LocalNotification> pending;
    for (const auto &entry : m_entries)
        pending.append(entry->notification);
    return pending;
}

void LocalNotificationCenter::fire(const std::shared_ptr<Entry> &entry)
{
    // Copied before the date is advanced, so the badge, banner and signal report this firing
    // rather than the next one.
    const LocalNotification fired = entry->notification;
    if (fired.repeatInterval == RepeatInterval::Day) {
        // The same wall-clock time on the next calendar day of the notification's zone.
        const QDateTime current = inZone(fired.fireDate, fired.timeZone);
        const QDateTime next = current.addDays(1);
        entry->notification.fireDate = next;
        // Measured in real elapsed time. On the day clocks spring forward, 09:00 to the next day's
        // 09:00 is 23 hours, so the deadline moves 23 hours, not 24.
        entry->fireTime += current.msecsTo(next);
        std::weak_ptr<Entry> weak = entry;
        entry->timer = platform::Scheduler::shared().scheduleAt(
            entry->fireTime, 0, false,
            [this, weak] {
                if (auto live = weak.lock())
                    fire(live);
            },
            this);
    } else {
        // A one-shot entry leaves the list here; afterwards only the local shared pointer keeps it
        // alive until the call returns.
        m_entries.removeAll(entry);
    }

    // Zero or negative leaves the badge as it is.
    if (fired.applicationIconBadgeNumber > 0) {
        if (auto *application = platform::Application::shared())
            application->setApplicationIconBadgeNumber(fired.applicationIconBadgeNumber);
    }
    if (!fired.alertBody.isEmpty())
        showBanner(fired.alertBody);
    emit didFire(fired);
}

void LocalNotificationCenter::showBanner(const QString &text)
{
    auto *application = platform::Application::shared();
    platform::Window *window = application ? application->keyWindow() : nullptr;
    if (!window)
        return;
    QWidget *host = window->overlayParent();
    if (!host)
        return;
    auto *banner = static_cast<Banner *>(m_banner.data());
    // A new banner is made when there is none or the key window's overlay host has changed; the
    // old one is deleted.
    if (!banner || banner->parentWidget() != host) {
        delete m_banner;
        banner = new Banner(host);
        m_banner = banner;
    }
    banner->setText(text);
    banner->setFrame(QRectF(8, platform::Window::StatusBarHeight + 4, host->width() - 16, 76));
    banner->show();
    banner->raise();
    // The hide timer restarts, so the latest text stays up for the full period.
    m_bannerTimer.invalidate();
    m_bannerTimer = platform::Scheduler::shared().schedule(
        kBannerVisibleMs, false,
        [this] {
            if (m_banner)
                m_banner->hide();
        },
        this);
}

} // namespace components
