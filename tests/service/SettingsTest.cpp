#include "service/AppSettings.h"

#include "platform/foundation/BundleIdentifier.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QString defaultsPath()
{
    return platform::Container::root() + QStringLiteral("/Library/Preferences/com.velto.zorplex-ios.plist");
}

// What a fresh process would read from the file.
QVariantMap storedOnDisk()
{
    return platform::PropertyList::readMap(defaultsPath()).value_or(QVariantMap());
}

TEST(UserDefaults, EverySetReachesTheFileAtOnce)
{
    auto &defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.filePath(), defaultsPath());
    defaults.setObject(QStringLiteral("isWiFi"), QStringLiteral("1"));
    EXPECT_EQ(storedOnDisk().value(QStringLiteral("isWiFi")), QVariant(QStringLiteral("1")));
    defaults.removeObjectForKey(QStringLiteral("isWiFi"));
    EXPECT_FALSE(storedOnDisk().contains(QStringLiteral("isWiFi")));

    // A second store on the same file (a later process) reads what was written.
    defaults.setObject(QStringLiteral("k"), QStringLiteral("v"));
    platform::UserDefaults later(defaultsPath());
    EXPECT_EQ(later.objectForKey(QStringLiteral("k")), QVariant(QStringLiteral("v")));
}

TEST(UserDefaults, AnUnchangedSetIsNotWrittenUnlessTheLastWriteFailed)
{
    const QString dir = platform::Container::root() + QStringLiteral("/Unchanged");
    const QString path = dir + QStringLiteral("/store.plist");
    platform::UserDefaults defaults(path);
    QDir().mkpath(dir);
    defaults.setObject(QStringLiteral("newsPage"), 0);
    ASSERT_TRUE(QFile::exists(path));

    // The same value again leaves the file alone (it is gone here, so a write would show);
    // another value, or the same in another type, is written.
    QFile::remove(path);
    defaults.setObject(QStringLiteral("newsPage"), 0);
    EXPECT_FALSE(QFile::exists(path));
    defaults.setObject(QStringLiteral("newsPage"), QStringLiteral("0"));
    EXPECT_EQ(platform::UserDefaults(path).objectForKey(QStringLiteral("newsPage")), QVariant(QStringLiteral("0")));

    // A write that fails (its folder is a file) leaves the store behind the values: setting the
    // same value once the folder can be made writes it.
    QDir(dir).removeRecursively();
    QFile blocker(dir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    defaults.setObject(QStringLiteral("isWiFi"), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(path));
    QFile::remove(dir);
    QDir().mkpath(dir);
    defaults.setObject(QStringLiteral("isWiFi"), QStringLiteral("1"));
    EXPECT_EQ(platform::UserDefaults(path).objectForKey(QStringLiteral("isWiFi")), QVariant(QStringLiteral("1")));
}

TEST(UserDefaults, AnInitialValueIsAnsweredAtOnceAndStoredByTheNextWriteAPaintOrTheEnd)
{
    const QString dir = platform::Container::root() + QStringLiteral("/Initial");
    const QString path = dir + QStringLiteral("/store.plist");
    QDir().mkpath(dir);
    const auto onDisk = [&path](const char *key) { return platform::UserDefaults(path).objectForKey(QLatin1String(key)); };
    {
        platform::UserDefaults defaults(path);
        EXPECT_EQ(defaults.setInitialObject(QStringLiteral("isWiFi"), QStringLiteral("1")), QVariant(QStringLiteral("1")));
        EXPECT_EQ(defaults.setInitialObject(QStringLiteral("isWiFi"), QStringLiteral("0")), QVariant(QStringLiteral("1")));
        EXPECT_EQ(defaults.objectForKey(QStringLiteral("isWiFi")), QVariant(QStringLiteral("1")));
        EXPECT_FALSE(QFile::exists(path));
        // The same value set again is no change, and is not written yet either.
        defaults.setObject(QStringLiteral("isWiFi"), QStringLiteral("1"));
        EXPECT_FALSE(QFile::exists(path));
        defaults.setObject(QStringLiteral("k"), QStringLiteral("v"));
        EXPECT_EQ(onDisk("isWiFi"), QVariant(QStringLiteral("1")));

        // Written once the events pending at a paint are handled.
        defaults.setInitialObject(QStringLiteral("NewsPage"), QStringLiteral("0"));
        EXPECT_FALSE(onDisk("NewsPage").isValid());
        QObject painted;
        QEvent paint(QEvent::Paint);
        QCoreApplication::sendEvent(&painted, &paint);
        QCoreApplication::processEvents();
        EXPECT_EQ(onDisk("NewsPage"), QVariant(QStringLiteral("0")));

        defaults.setInitialObject(QStringLiteral("isDisclaimer"), QStringLiteral("0"));
        EXPECT_FALSE(onDisk("isDisclaimer").isValid());
    }
    // The store's end writes what was left.
    EXPECT_EQ(onDisk("isDisclaimer"), QVariant(QStringLiteral("0")));
}

TEST(UserDefaults, UnreadableFileStartsEmpty)
{
    for (const QByteArray &content : {QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>"),
                                      QByteArray("bplist00\x01\x02"), QByteArray("<plist><array/></plist>")}) {
        QDir().mkpath(platform::Container::preferencesDirectory());
        QFile file(defaultsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        platform::UserDefaults defaults(defaultsPath());
        EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
        defaults.setObject(QStringLiteral("uid"), QStringLiteral("U1"));
        EXPECT_EQ(platform::UserDefaults(defaultsPath()).objectForKey(QStringLiteral("uid")),
                  QVariant(QStringLiteral("U1")));
    }
}

TEST(StartupSettings, GetUidWriterStoresAndRemoves)
{
    AppSettings::setText(SettingsKey::IOSDownLoad, QStringLiteral("1"));
    AppSettings::setText(SettingsKey::uid, QStringLiteral("old"));
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    const QJsonObject data = QJsonDocument::fromJson(R"({"ShareUrl":"http://s/x","ShareContent":" 分享 ",
        "CommentUrl":"","NoticeContent":null,"TuiGuang":12,"Extra":"x"})")
                                 .object();
    AppSettings::storeStartupSettings(data);

    const QVariantMap disk = storedOnDisk();
    EXPECT_FALSE(disk.contains(QStringLiteral("uid"))); // absent Uid removes the stored one
    EXPECT_FALSE(disk.contains(QStringLiteral("IOSDownLoad"))); // switch off
    EXPECT_FALSE(disk.contains(QStringLiteral("NoticeContent"))); // null is not stored
    EXPECT_FALSE(disk.contains(QStringLiteral("Extra")));
    EXPECT_EQ(disk.value(QStringLiteral("ShareContent")), QVariant(QStringLiteral(" 分享 ")));
    EXPECT_EQ(disk.value(QStringLiteral("CommentUrl")), QVariant(QString()));
    EXPECT_EQ(disk.value(QStringLiteral("TuiGuang")), QVariant(QStringLiteral("12")));
    EXPECT_EQ(disk.value(QStringLiteral("isDisclaimer")), QVariant(QStringLiteral("1"))); // untouched
    EXPECT_FALSE(AppSettings::isDownloadSwitchOn());
}

TEST(StartupSettings, FeatureSwitch)
{
    const std::pair<OptionalText, bool> cases[] = {
        {QStringLiteral("1"), true},  {QStringLiteral("2"), true},  {QStringLiteral("yes"), true}, {QString(), true},
        {QStringLiteral(" 0"), true}, {QStringLiteral("0"), false}, {std::nullopt, false},
    };
    for (const auto &[value, on] : cases) {
        AppSettings::setText(SettingsKey::IOSDownLoad, value);
        EXPECT_EQ(AppSettings::isDownloadSwitchOn(), on) << value.value_or(QStringLiteral("<absent>")).toStdString();
    }
}

TEST(StartupSettings, FlagsAndUnreadCount)
{
    EXPECT_EQ(AppSettings::flagInitialisedTo(SettingsKey::isEvaluation, QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(AppSettings::text(SettingsKey::isEvaluation), OptionalText(QStringLiteral("0")));
    AppSettings::setText(SettingsKey::uid, QStringLiteral("U"));
    EXPECT_EQ(storedOnDisk().value(QStringLiteral("isEvaluation")), QVariant(QStringLiteral("0")));
    AppSettings::setText(SettingsKey::isEvaluation, QStringLiteral("1"));
    EXPECT_EQ(AppSettings::flagInitialisedTo(SettingsKey::isEvaluation, QStringLiteral("0")), QStringLiteral("1"));
    // A stored value that is no text is replaced, at once.
    platform::UserDefaults::standard().setObject(QStringLiteral("isEvaluation"), QVariantList {1});
    EXPECT_EQ(AppSettings::flagInitialisedTo(SettingsKey::isEvaluation, QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(storedOnDisk().value(QStringLiteral("isEvaluation")), QVariant(QStringLiteral("0")));

    EXPECT_EQ(AppSettings::newsPage(), 0);
    AppSettings::setNewsPage(AppSettings::newsPage() - 1);
    EXPECT_EQ(AppSettings::text(SettingsKey::NewsPage), OptionalText(QStringLiteral("-1")));
    EXPECT_EQ(AppSettings::newsPage(), -1);
    AppSettings::setText(SettingsKey::NewsPage, QStringLiteral("junk"));
    EXPECT_EQ(AppSettings::newsPage(), 0);
}

} // namespace
