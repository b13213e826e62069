#include "components/push/PushWire.h"

#include "platform/foundation/BundleIdentifier.h"
#include "platform/foundation/Container.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace components {

namespace {

// sockaddr_un holds at most this many bytes of a path (one more for the terminating NUL).
constexpr qsizetype kMaxSocketPathBytes = 107;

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

QString canonicalFolder(const QString &containerFolder)
{
    const QString folder = QFileInfo(containerFolder).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(QDir(containerFolder).absolutePath()) : folder;
}

} // namespace

bool push_wire::peerUid(int fd, uid_t *uid)
{
    struct ucred credentials
    {};
    socklen_t length = sizeof credentials;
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
    const QString folder = canonicalFolder(containerFolder);
    const QString inContainer = folder + QStringLiteral("/Library/Push/channel");
    if (QFile::encodeName(inContainer).size() <= kMaxSocketPathBytes)
        return inContainer;
    // A container path too long for a socket address: the user's own folder in the runtime
    // (or temporary) folder, one channel per container.
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(runtimeFolder())
        .filePath(QStringLiteral("corvanta-push-%1/%2-%3")
                      .arg(::geteuid())
                      .arg(QLatin1String(platform::kPackage), QString::fromLatin1(digest)));
}

bool preparePrivateFolder(const QString &folder)
{
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // Never through a link, and only a folder of this user; its mode is made private.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    {};
    const bool owned = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && ((info.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return owned;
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
