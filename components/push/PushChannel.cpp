#include "components/push/PushChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <unistd.h>

namespace components {

namespace {

constexpr const char *kBufferProperty = "corvanta_push_buffer";

} // namespace

PushChannel::PushChannel(QObject *parent)
    : QObject(parent)
    , m_allowedUid(::geteuid())
{}

PushChannel::~PushChannel()
{
    close();
}

bool PushChannel::open(const QString &containerFolder)
{
    close();
    QDir().mkpath(containerFolder);
    const QString path = push_wire::channelPath(containerFolder);
    if (!push_wire::preparePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    // A channel of the same container that answers belongs to a running instance, which keeps
    // it; a socket file nobody answers on is left over from a process that was killed.
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return false;
        }
    }
    QLocalServer::removeServer(path);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    m_server = server;
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, &PushChannel::acceptConnections);
    // The socket file goes when the application ends (closing the server removes it).
    if (auto *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, m_server, [this] { close(); });
    return true;
}

void PushChannel::close()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server; // its connections are its children and go with it
    m_server = nullptr;
    for (platform::Timer &deadline : m_deadlines)
        deadline.invalidate();
    m_deadlines.clear();
    m_path.clear();
    m_open.clear();
}

bool PushChannel::isOpen() const
{
    return m_server && m_server->isListening();
}

void PushChannel::acceptConnections()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        uid_t uid = 0;
        if (!push_wire::peerUid(socket, &uid) || uid != m_allowedUid) {
            emit rejected(QStringLiteral("sender belongs to another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Crowded: the sender that has waited longest without delivering its frame goes.
        if (m_open.size() >= kMaxOpenConnections)
            refuse(m_open.constFirst(), QStringLiteral("too many senders at once"));
        m_open.append(socket);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            release(socket);
            m_deadlines.take(socket).invalidate();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        m_deadlines.insert(socket,
                           platform::Scheduler::shared().schedule(
                               kReadDeadlineMs, false,
                               [this, socket] {
                                   // What came in before the deadline counts, also when the
                                   // event loop has not read it yet: a busy application sees the
                                   // data and the deadline at the same moment.
                                   socket->waitForReadyRead(0);
                                   if (m_deadlines.contains(socket))
                                       refuse(socket, QStringLiteral("incomplete frame"));
                               },
                               socket));
        readFrom(socket);
    }
}

void PushChannel::release(QLocalSocket *socket)
{
    m_open.removeOne(socket);
}

void PushChannel::answer(QLocalSocket *socket, const QByteArray &reply)
{
    release(socket);
    socket->disconnect(this);
    m_deadlines.take(socket).invalidate();
    if (socket->state() != QLocalSocket::ConnectedState) {
        socket->deleteLater();
        return;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(reply);
    socket->flush();
    socket->disconnectFromServer();
}

void PushChannel::refuse(QLocalSocket *socket, const QString &reason)
{
    emit rejected(reason);
    answer(socket, push_wire::encodeReply(false, reason));
}

void PushChannel::readFrom(QLocalSocket *socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    // One byte more than the largest frame is enough to tell that a sender overruns it.
    buffer += socket->read(qint64(push_wire::kMaxFrameBytes) + 5 - buffer.size());
    if (buffer.size() < 4) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    if (length == 0) {
        refuse(socket, QStringLiteral("empty frame"));
        return;
    }
    if (length > quint32(push_wire::kMaxFrameBytes)) {
        refuse(socket, QStringLiteral("frame larger than %1 bytes").arg(push_wire::kMaxFrameBytes));
        return;
    }
    const qsizetype total = qsizetype(length) + 4;
    if (buffer.size() > total) {
        refuse(socket, QStringLiteral("data after the end of the frame"));
        return;
    }
    if (buffer.size() < total) {
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    QString error;
    const auto envelope = push_wire::decodeEnvelope(buffer.mid(4), &error);
    if (!envelope) {
        refuse(socket, error);
        return;
    }
    answer(socket, push_wire::encodeReply(true));
    if (envelope->kind == push_wire::Kind::Notification)
        emit notificationReceived(envelope->body);
    else
        emit messageReceived(envelope->body);
}

} // namespace components
