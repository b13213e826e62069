#include "server/Catalogue.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>

namespace corvanta::server {

Catalogue::Catalogue(const std::string &dataDir)
    : dataDir_(dataDir)
{
    QFile file(QString::fromStdString(dataDir + "/catalogue.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = "cannot read " + file.fileName().toStdString();
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        error_ = file.fileName().toStdString() + ": " + parseError.errorString().toStdString();
        return;
    }
    root_ = document.object();
    pageSize_ = std::max(1, root_.value(QLatin1String("pageSize")).toInt(12));

    titles_ = list("titles");
    for (const QJsonValue &value : titles_) {
        const QJsonObject title = value.toObject();
        titlesById_.insert(title.value(QLatin1String("Id")).toString(), title);
    }
    const QJsonObject details = object("details");
    for (auto it = details.begin(); it != details.end(); ++it)
        details_.insert(it.key(), it.value().toObject());
    for (const QJsonValue &value : list("resolutions")) {
        const QJsonObject entry = value.toObject();
        Resolution resolution {entry.value(QLatin1String("Url")).toString(),
                               std::max(1, entry.value(QLatin1String("Passes")).toInt(1)),
                               entry.value(QLatin1String("Target")).toString()};
        resolutions_.insert(resolution.url, resolution);
    }
    const QJsonObject live = object("live");
    const QJsonObject channelsByClass = live.value(QLatin1String("channels")).toObject();
    int index = 0;
    for (const QJsonValue &classValue : live.value(QLatin1String("classes")).toArray()) {
        const QString classId = classValue.toObject().value(QLatin1String("Id")).toString();
        for (const QJsonValue &value : channelsByClass.value(classId).toArray()) {
            const QJsonObject channel = value.toObject();
            channels_.insert(channel.value(QLatin1String("Id")).toString(), Channel {channel, index++});
        }
    }
}

std::optional<QJsonObject> Catalogue::title(const QString &id) const
{
    const auto it = titlesById_.constFind(id);
    if (it == titlesById_.constEnd())
        return std::nullopt;
    return *it;
}

QJsonArray Catalogue::titlesFor(const QJsonArray &ids) const
{
    QJsonArray out;
    for (const QJsonValue &id : ids)
        if (const auto found = title(id.toString()))
            out.append(*found);
    return out;
}

std::optional<QJsonObject> Catalogue::detail(const QString &id) const
{
    const auto it = details_.constFind(id);
    if (it == details_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<Catalogue::Resolution> Catalogue::resolution(const QString &url) const
{
    const auto it = resolutions_.constFind(url);
    if (it == resolutions_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<Catalogue::Channel> Catalogue::channel(const QString &id) const
{
    const auto it = channels_.constFind(id);
    if (it == channels_.constEnd())
        return std::nullopt;
    return *it;
}

QJsonArray Catalogue::channelsOf(const QString &classId) const
{
    return object("live").value(QLatin1String("channels")).toObject().value(classId).toArray();
}

ServiceState::ServiceState(std::string stateDir)
    : stateDir_(std::move(stateDir))
{
    if (stateDir_.empty())
        return;
    QFile file(QString::fromStdString(stateDir_ + "/favourites.json"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = saved.begin(); it != saved.end(); ++it) {
        std::vector<std::string> ids;
        for (const QJsonValue &id : it.value().toArray())
            ids.push_back(id.toString().toStdString());
        favourites_[it.key().toStdString()] = std::move(ids);
    }
}

bool ServiceState::setFavourites(const std::string &uid, const std::vector<std::string> &ids, bool add)
{
    std::lock_guard lock(mutex_);
    const auto before = favourites_;
    auto &list = favourites_[uid];
    for (const std::string &id : ids) {
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
        if (add)
            list.insert(list.begin(), id);
    }
    if (!save()) {
        favourites_ = before;
        return false;
    }
    return true;
}

bool ServiceState::isFavourite(const std::string &uid, const std::string &id) const
{
    std::lock_guard lock(mutex_);
    const auto it = favourites_.find(uid);
    return it != favourites_.end() && std::find(it->second.begin(), it->second.end(), id) != it->second.end();
}

std::vector<std::string> ServiceState::favourites(const std::string &uid) const
{
    std::lock_guard lock(mutex_);
    const auto it = favourites_.find(uid);
    return it == favourites_.end() ? std::vector<std::string> {} : it->second;
}

void ServiceState::setSetting(const std::string &key, std::optional<std::string> value)
{
    std::lock_guard lock(mutex_);
    settings_[key] = std::move(value);
}

std::map<std::string, std::optional<std::string>> ServiceState::settings() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

void ServiceState::reset()
{
    std::lock_guard lock(mutex_);
    favourites_.clear();
    settings_.clear();
    save();
}

bool ServiceState::save() const
{
    if (stateDir_.empty())
        return true;
    QJsonObject saved;
    for (const auto &[uid, ids] : favourites_) {
        QJsonArray list;
        for (const std::string &id : ids)
            list.append(QString::fromStdString(id));
        saved.insert(QString::fromStdString(uid), list);
    }
    QSaveFile file(QString::fromStdString(stateDir_ + "/favourites.json"));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(saved).toJson()) >= 0 && file.commit();
}

} // namespace corvanta::server
