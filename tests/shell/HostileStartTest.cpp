// The real application started on a container whose settings file would once stop it.
#include "components/push/PushWire.h"
#include "platform/foundation/BundleIdentifier.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Asks the running application's push channel for an answer; empty when nobody answers.
QJsonObject channelAnswer(const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(200))
        return {};
    const QByteArray json = R"({"kind":"probe","body":{}})";
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(json.size()), frame.data());
    socket.write(frame + json);
    socket.waitForBytesWritten(1000);
    QByteArray answer;
    while (socket.waitForReadyRead(2000))
        answer += socket.readAll();
    answer += socket.readAll();
    return QJsonDocument::fromJson(answer.mid(4)).object();
}

TEST(HostileStart, ApplicationRunsWithAUtf16NulInItsSettings)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString settings = home.path() + QStringLiteral("/Library/Preferences/") + QLatin1String(platform::kPackage)
        + QStringLiteral(".plist");
    const QByteArray content = QByteArray::fromHex(
        "62706c6973743030d1010253756964610000080b0f0000000000000101000000000000000300000000000000000000000000000012");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANTA_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("CORVANTA_SERVICE"), QStringLiteral("http://127.0.0.1:9"));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(CORVANTA_APP_PATH), {});
    ASSERT_TRUE(app.waitForStarted(10000));

    // The channel answers from the application's event loop, after start-up read the settings.
    const QString channel = components::push_wire::channelPath(home.path());
    // Start-up on a loaded machine may take long; the wait ends at the first answer.
    QJsonObject answer;
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (answer.isEmpty() && app.state() == QProcess::Running && !deadline.hasExpired()) {
        answer = channelAnswer(channel);
        if (answer.isEmpty())
            app.waitForFinished(100); // returns at once when the application ends
    }
    EXPECT_EQ(app.state(), QProcess::Running) << "exit code " << app.exitCode();
    EXPECT_TRUE(answer.contains(QStringLiteral("ok")));

    app.terminate();
    if (!app.waitForFinished(10000))
        app.kill();
    // The unreadable file is still there, or kept beside the rewritten one.
    const auto bytes = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(bytes(settings) == content || bytes(settings + QStringLiteral(".corrupt")) == content);
}

} // namespace
