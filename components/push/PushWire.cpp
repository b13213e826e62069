#include "components/push/PushWire.h"

#include "platform/foundation/BundleIdentifier.h"
#include "platform/foundation/Container.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace components {

namespace {

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QFileInfo info(runtime);
        if (info.isDir() && info.ownerId() == ::geteuid() && info.isWritable())
            return runtime;
    }
    return QDir::tempPath();
}

} // namespace

bool push_wire::peerUid(QLocalSocket *socket, uid_t *uid)
{
    struct ucred credentials
    {};
    socklen_t length = sizeof credentials;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    *uid = credentials.uid;
    return true;
}

QString pushContainerFolder()
{
    return platform::Container::root();
}

namespace push_wire {

QString channelPath(const QString &containerFolder)
{
    QString folder = QFileInfo(containerFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QDir(containerFolder).absolutePath());
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString name = QStringLiteral("%1.push-%2-%3")
                             .arg(QLatin1String(platform::kBundleIdentifier))
                             .arg(::geteuid())
                             .arg(QString::fromLatin1(digest));
    return QDir(runtimeFolder()).filePath(name);
}

QByteArray frame(const QByteArray &json)
{
    if (json.isEmpty() || json.size() > kMaxFrameBytes)
        return {};
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(json.size()), out.data());
    return out + json;
}

QByteArray encodeEnvelope(Kind kind, const QVariantMap &body)
{
    QJsonObject object;
    object.insert(QStringLiteral("kind"), QLatin1String(kind == Kind::Notification ? kKindNotification : kKindMessage));
    object.insert(QStringLiteral("body"), QJsonObject::fromVariantMap(body));
    return frame(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QByteArray encodeReply(bool ok, const QString &error)
{
    QJsonObject object {{QStringLiteral("ok"), ok}};
    if (!ok)
        object.insert(QStringLiteral("error"), error);
    return frame(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<QVariantMap> decodeObject(const QByteArray &json, QString *error)
{
    if (json.size() > kMaxFrameBytes) {
        *error = QStringLiteral("input is larger than %1 bytes").arg(kMaxFrameBytes);
        return std::nullopt;
    }
    if (!json.trimmed().startsWith('{')) {
        *error = QStringLiteral("input must be a JSON object");
        return std::nullopt;
    }
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("input is not valid JSON (%1 at offset %2)")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("input must be a JSON object");
        return std::nullopt;
    }
    return document.object().toVariantMap();
}

std::optional<Envelope> decodeEnvelope(const QByteArray &json, QString *error)
{
    const auto object = decodeObject(json, error);
    if (!object)
        return std::nullopt;
    const QVariant kind = object->value(QStringLiteral("kind"));
    const QVariant body = object->value(QStringLiteral("body"));
    if (object->size() != 2 || kind.typeId() != QMetaType::QString || body.typeId() != QMetaType::QVariantMap) {
        *error = QStringLiteral("a frame holds exactly \"kind\" (text) and \"body\" (object)");
        return std::nullopt;
    }
    if (kind.toString() == QLatin1String(kKindNotification))
        return Envelope {Kind::Notification, body.toMap()};
    if (kind.toString() == QLatin1String(kKindMessage))
        return Envelope {Kind::Message, body.toMap()};
    *error = QStringLiteral("unknown kind \"%1\"").arg(kind.toString().left(40));
    return std::nullopt;
}

} // namespace push_wire

} // namespace components
