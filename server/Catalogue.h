#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvanta::server {

// The sample catalogue, read once from catalogue.json of a data folder and read-only afterwards.
// Texts may hold "{base}", which the service replaces with its own base address when it answers.
class Catalogue
{
public:
    // Reads <dataDir>/catalogue.json; on failure error() says why.
    explicit Catalogue(const std::string &dataDir);

    const std::string &error() const { return error_; }
    const std::string &dataDir() const { return dataDir_; }

    const QJsonObject &root() const { return root_; }
    QJsonArray list(const char *key) const { return root_.value(QLatin1String(key)).toArray(); }
    QJsonObject object(const char *key) const { return root_.value(QLatin1String(key)).toObject(); }
    int pageSize() const { return pageSize_; }

    // Title objects as lists carry them, in catalogue order.
    const QJsonArray &titles() const { return titles_; }
    std::optional<QJsonObject> title(const QString &id) const;
    // Title objects for a list of ids; unknown ids are skipped.
    QJsonArray titlesFor(const QJsonArray &ids) const;
    std::optional<QJsonObject> detail(const QString &id) const;

    // The stepwise exchange of one marked address.
    struct Resolution
    {
        QString url;
        int passes = 1;
        QString target;
    };
    std::optional<Resolution> resolution(const QString &url) const;

    // Live channels with the index that shifts their programme guide.
    struct Channel
    {
        QJsonObject object;
        int index = 0;
    };
    std::optional<Channel> channel(const QString &id) const;
    QJsonArray channelsOf(const QString &classId) const;

private:
    std::string dataDir_;
    std::string error_;
    QJsonObject root_;
    QJsonArray titles_;
    QHash<QString, QJsonObject> titlesById_;
    QHash<QString, QJsonObject> details_;
    QHash<QString, Resolution> resolutions_;
    QHash<QString, Channel> channels_;
    int pageSize_ = 12;
};

// What the service remembers while it runs: favourites per user id and the start-up settings
// changed through the test control. Favourites may be kept in <stateDir>/favourites.json.
class ServiceState
{
public:
    explicit ServiceState(std::string stateDir = {});

    // Adds or removes ids for a user; returns false (and changes nothing) when saving fails.
    bool setFavourites(const std::string &uid, const std::vector<std::string> &ids, bool add);
    bool isFavourite(const std::string &uid, const std::string &id) const;
    // Newest first.
    std::vector<std::string> favourites(const std::string &uid) const;

    // A setting without a value is left out of the answer.
    void setSetting(const std::string &key, std::optional<std::string> value);
    std::map<std::string, std::optional<std::string>> settings() const;

    // Forgets favourites and changed settings.
    void reset();

private:
    bool save() const;

    mutable std::mutex mutex_;
    std::string stateDir_;
    std::map<std::string, std::vector<std::string>> favourites_;
    std::map<std::string, std::optional<std::string>> settings_;
};

} // namespace corvanta::server
