#include "service/AppSettings.h"

#include "platform/foundation/UserDefaults.h"

namespace {

platform::UserDefaults &store()
{
    return platform::UserDefaults::standard();
}

QString keyText(const char *key)
{
    return QString::fromLatin1(key);
}

} // namespace

OptionalText AppSettings::text(const char *key)
{
    return ReplyValue::text(store().objectForKey(keyText(key)));
}

void AppSettings::setText(const char *key, const OptionalText &value)
{
    if (value)
        store().setObject(keyText(key), *value);
    else
        store().removeObjectForKey(keyText(key));
}

void AppSettings::storeStartupSettings(const QJsonObject &data)
{
    const std::pair<const char *, const char *> fields[] = {
        {SettingsKey::uid, "Uid"},
        {SettingsKey::ShareUrl, "ShareUrl"},
        {SettingsKey::ShareContent, "ShareContent"},
        {SettingsKey::CommentUrl, "CommentUrl"},
        {SettingsKey::NoticeContent, "NoticeContent"},
        {SettingsKey::TuiGuang, "TuiGuang"},
        {SettingsKey::IOSDownLoad, "IOSDownLoad"},
    };
    // One replacement of the file for the whole answer.
    QVariantMap changes;
    for (const auto &[key, field] : fields) {
        const OptionalText value = ReplyValue::text(data.value(QLatin1String(field)));
        changes.insert(keyText(key), value ? QVariant(*value) : QVariant());
    }
    store().setObjects(changes);
}

bool AppSettings::isDownloadSwitchOn()
{
    const OptionalText value = text(SettingsKey::IOSDownLoad);
    return value && *value != QLatin1String("0");
}

QString AppSettings::flagInitialisedTo(const char *key, const QString &initial)
{
    if (const OptionalText value = text(key))
        return *value;
    // Absent, as at a first start: every start gives it again until it is stored, so it need
    // not be written in the middle of the launch. A stored value that is no text is replaced.
    if (store().contains(keyText(key)))
        setText(key, initial);
    else
        store().setInitialObject(keyText(key), initial);
    return initial;
}

qint64 AppSettings::newsPage()
{
    return ReplyValue::integerValue(store().objectForKey(keyText(SettingsKey::NewsPage)));
}

void AppSettings::setNewsPage(qint64 count)
{
    setText(SettingsKey::NewsPage, QString::number(count));
}
