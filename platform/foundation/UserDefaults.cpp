#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/BundleIdentifier.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/PropertyList.h"

#include <map>
#include <memory>

namespace platform {

UserDefaults &UserDefaults::standard()
{
    static std::map<QString, std::unique_ptr<UserDefaults>> stores;
    const QString path
        = Container::preferencesDirectory() + QLatin1Char('/') + QLatin1String(kPackage) + QStringLiteral(".plist");
    auto &slot = stores[path];
    if (!slot)
        slot = std::make_unique<UserDefaults>(path);
    return *slot;
}

UserDefaults::UserDefaults(QString filePath)
    : m_path(std::move(filePath))
{}

void UserDefaults::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    if (const auto stored = PropertyList::readMap(m_path))
        m_values = *stored;
}

QVariant UserDefaults::objectForKey(const QString &key)
{
    load();
    return m_values.value(key);
}

void UserDefaults::setObject(const QString &key, const QVariant &value)
{
    load();
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    // A value set again as it is stored is not written again (screens set their defaults at
    // every start); after a failed write the file is behind, and the set writes it.
    const auto stored = m_values.constFind(key);
    if (!m_unsaved && stored != m_values.cend() && stored->typeId() == value.typeId() && *stored == value)
        return;
    m_values.insert(key, value);
    synchronize();
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    load();
    if (m_values.remove(key) > 0)
        synchronize();
}

void UserDefaults::setObjects(const QVariantMap &changes)
{
    load();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value().isValid())
            m_values.insert(it.key(), it.value());
        else
            m_values.remove(it.key());
    }
    synchronize();
}

bool UserDefaults::contains(const QString &key)
{
    load();
    return m_values.contains(key);
}

QVariantMap UserDefaults::dictionaryRepresentation()
{
    load();
    return m_values;
}

bool UserDefaults::synchronize()
{
    load();
    m_unsaved = !PropertyList::write(m_path, QVariant(m_values), PropertyList::Format::Binary);
    return !m_unsaved;
}

} // namespace platform
