#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// Property lists (XML or binary) as QVariant trees. The value types are QVariantList,
// QVariantMap, QString, qint64, double, bool, QByteArray and QDateTime; other QVariant
// types are written through their text form. Anything that is missing, truncated,
// malformed or of another top-level type than asked reads as absent.
class PropertyList
{
public:
    enum class Format { Xml, Binary };

    static std::optional<QVariant> fromData(const QByteArray &data);
    static QByteArray toData(const QVariant &value, Format format = Format::Xml);

    static std::optional<QVariant> read(const QString &path);
    static std::optional<QVariantList> readList(const QString &path);
    static std::optional<QVariantMap> readMap(const QString &path);

    // Writes the value atomically (see writeFileAtomically). False when it failed.
    static bool write(const QString &path, const QVariant &value, Format format = Format::Xml);
};

} // namespace platform
