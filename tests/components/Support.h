#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace testing_support {

// A fresh application container for one test, set as CORVANTA_HOME while it lives.
class TempHome
{
public:
    TempHome()
        : m_old(qgetenv("CORVANTA_HOME"))
        , m_hadOld(qEnvironmentVariableIsSet("CORVANTA_HOME"))
    {
        qputenv("CORVANTA_HOME", m_dir.path().toUtf8());
    }
    ~TempHome()
    {
        if (m_hadOld)
            qputenv("CORVANTA_HOME", m_old);
        else
            qunsetenv("CORVANTA_HOME");
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};

struct SenderResult
{
    int exitCode = -1;
    QString standardError;
};

// Runs the built corvanta-push with `arguments` against the container `home`, serving the
// event loop (and so the application's channel) until it ends.
inline SenderResult runSender(const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANTA_HOME"), home);
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer guard; // only ends a hung sender; no test relies on it
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(30000);
    process.start(QStringLiteral(CORVANTA_PUSH_PATH), arguments);
    if (process.waitForStarted(10000) && process.state() != QProcess::NotRunning)
        loop.exec();
    SenderResult result;
    if (process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    else
        process.kill();
    process.waitForFinished(1000);
    result.standardError = QString::fromUtf8(process.readAllStandardError());
    QCoreApplication::processEvents();
    return result;
}

// Serves the event loop until `done` holds (or a generous guard ends it).
inline bool serveUntil(const std::function<bool()> &done)
{
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(10000);
    while (!done() && guard.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

} // namespace testing_support
