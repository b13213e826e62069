#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// Property lists (XML or binary) as QVariant trees. The value types are QVariantList,
// QVariantMap, QString, qint64, double, bool, QByteArray and QDateTime; other QVariant
// types are written through their text form. Anything that is missing, truncated,
// malformed or of another top-level type than asked reads as absent, and so does a file
// nested deeper than kMaxDepth or holding a text with a NUL character: no file can stop or
// stall the process that reads it.
class PropertyList
{
public:
    enum class Format { Xml, Binary };

    // Arrays and dictionaries nested deeper than this make a file unreadable.
    static constexpr int kMaxDepth = 512;

    static std::optional<QVariant> fromData(const QByteArray &data);
    static QByteArray toData(const QVariant &value, Format format = Format::Xml);

    static std::optional<QVariant> read(const QString &path);
    static std::optional<QVariantList> readList(const QString &path);
    static std::optional<QVariantMap> readMap(const QString &path);

    // Writes the value atomically (see writeFileAtomically). False when it failed. An
    // existing file that is unreadable, or holds another top-level type than the value (a
    // list over a dictionary), is first kept beside it as "<path>.corrupt", replacing an
    // older one, and the fact is logged.
    static bool write(const QString &path, const QVariant &value, Format format = Format::Xml);
};

} // namespace platform
