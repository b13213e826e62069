#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/BundleIdentifier.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FirstPaint.h"
#include "platform/foundation/PropertyList.h"

#include <QCoreApplication>
#include <QThread>

#include <map>
#include <memory>

namespace platform {

namespace {

// The standard stores live as long as the process: nothing of theirs is written while the
// program's statics are being destroyed (the property-list writer's own among them).
std::map<QString, std::unique_ptr<UserDefaults>> &standardStores()
{
    static auto *stores = new std::map<QString, std::unique_ptr<UserDefaults>>;
    return *stores;
}

// How long initial values wait for a paint before they are written anyway.
constexpr int kInitialWriteFallbackMs = 1000;

bool g_writeAtQuitRegistered = false;

} // namespace

UserDefaults &UserDefaults::standard()
{
    const QString path
        = Container::preferencesDirectory() + QLatin1Char('/') + QLatin1String(kPackage) + QStringLiteral(".plist");
    auto &slot = standardStores()[path];
    if (!slot)
        slot = std::make_unique<UserDefaults>(path);
    return *slot;
}

void UserDefaults::writeInitialValuesAtQuit()
{
    g_writeAtQuitRegistered = false;
    for (auto &[path, store] : standardStores())
        store->writeInitialValues();
}

void UserDefaults::writeInitialValues()
{
    m_writeContext.reset();
    if (m_initialPending)
        synchronize();
}

UserDefaults::UserDefaults(QString filePath)
    : m_path(std::move(filePath))
{}

UserDefaults::~UserDefaults()
{
    writeInitialValues();
}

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

QVariant UserDefaults::setInitialObject(const QString &key, const QVariant &initial)
{
    load();
    const auto stored = m_values.constFind(key);
    if (stored != m_values.cend())
        return *stored;
    if (!initial.isValid())
        return {};
    m_values.insert(key, initial);
    m_initialPending = true;
    writeSoon();
    return initial;
}

void UserDefaults::writeSoon()
{
    if (m_writeContext)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        synchronize();
        return;
    }
    // The application's end writes what is left (the standard stores outlive it).
    if (!g_writeAtQuitRegistered) {
        g_writeAtQuitRegistered = true;
        qAddPostRoutine(&UserDefaults::writeInitialValuesAtQuit);
    }
    // The scheduled write goes with this store.
    m_writeContext = std::make_unique<QObject>();
    afterFirstPaint(m_writeContext.get(), [this] { writeInitialValues(); }, kInitialWriteFallbackMs);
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
    m_initialPending = false;
    return !m_unsaved;
}

} // namespace platform
