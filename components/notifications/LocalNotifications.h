#pragma once

#include "platform/ui/Scheduler.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>
#include <QWidget>

namespace components {

enum class RepeatInterval { None, Day };

struct LocalNotification
{
    static constexpr const char *kDefaultSoundName = "default";

    QDateTime fireDate;
    // The zone the fire date's wall-clock time is kept in when it repeats; an invalid zone
    // means the system's zone.
    QTimeZone timeZone;
    RepeatInterval repeatInterval = RepeatInterval::None;
    QString alertBody;
    QString soundName;
    // Set on the application's icon when the notification fires; 0 leaves the badge alone.
    int applicationIconBadgeNumber = 0;
    QVariantMap userInfo;
};

// The application's local notifications. They are kept in memory only, so nothing survives the
// process, as on the phone when the application is killed. Time runs on the platform
// scheduler (the virtual clock in tests): a notification due in N ms of wall-clock time fires
// after N ms of scheduler time, and a daily one then fires again a calendar day later in its
// zone. Each firing shows a banner with the alert body at the top of the key window.
class LocalNotificationCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBannerVisibleMs = 4000;

    static LocalNotificationCenter &shared();
    explicit LocalNotificationCenter(QObject *parent = nullptr);
    ~LocalNotificationCenter() override;

    // A fire date in the past fires at once; a notification without a fire date is ignored.
    void scheduleLocalNotification(const LocalNotification &notification);
    void cancelAllLocalNotifications();
    // The notifications still to fire, each with its next fire date.
    QList<LocalNotification> scheduledLocalNotifications() const;

    // The banner on screen, if any.
    QWidget *bannerView() const { return m_banner; }

signals:
    void didFire(const components::LocalNotification &notification);

private:
    struct Entry;
    void fire(const std::shared_ptr<Entry> &entry);
    void showBanner(const QString &text);

    QList<std::shared_ptr<Entry>> m_entries;
    QPointer<QWidget> m_banner;
    platform::Timer m_bannerTimer;
};

} // namespace components

Q_DECLARE_METATYPE(components::LocalNotification)
