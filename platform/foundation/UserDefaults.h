#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The standard user defaults: a map of property-list values kept as a property-list
// file under Library/Preferences, named after the bundle identifier. The file is read
// once, on first use; every change is written through at once (atomically), so nothing
// is lost when the process ends right after a set; a value set again as it is stored is not
// written again. Use on the main thread.
class UserDefaults
{
public:
    // The store of the current container. When CORVANTA_HOME changes (tests), the next
    // call returns the store of the new container.
    static UserDefaults &standard();

    explicit UserDefaults(QString filePath);

    QString filePath() const { return m_path; }

    // Invalid QVariant when the key has no value.
    QVariant objectForKey(const QString &key);
    // An invalid value removes the key.
    void setObject(const QString &key, const QVariant &value);
    void removeObjectForKey(const QString &key);
    // Sets several keys with one replacement of the file (invalid values remove their key),
    // so that a process ended in between never leaves half of them stored.
    void setObjects(const QVariantMap &changes);
    bool contains(const QString &key);
    QVariantMap dictionaryRepresentation();
    // Writes the current values to the file; false when the write failed.
    bool synchronize();

private:
    void load();

    QString m_path;
    QVariantMap m_values;
    bool m_loaded = false;
    bool m_unsaved = false; // the last write failed: the file is behind the values
};

} // namespace platform
