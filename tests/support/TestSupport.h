#pragma once

// What the test binaries share. Widget helpers (touches, finding views, screenshots, glyph
// checks, moving the virtual clock) are in platform/ui/TestSupport.h, which this library
// brings along; the scripted media player is in ScriptedMediaPlayer.h.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace corvanta::server {
class CatalogueServer;
}

namespace testsupport {

// Runs the event loop until the condition holds or the limit passes; true when it held. For
// what arrives through the real event loop (network replies, other processes); timers go
// through the virtual clock instead.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit = std::chrono::seconds(15));

// DES-CBC/PKCS7 under the default reply key and IV, then base64: a reply body as the
// service sends it.
QByteArray encryptReply(const QByteArray &plain);

// A fresh application container, set as CORVANTA_HOME while it lives (the previous value
// comes back afterwards).
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return m_dir.path(); }
    QString cachesDirectory() const { return path() + QStringLiteral("/Library/Caches"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};

// A test with a fresh application container.
class FreshContainer : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(!m_home.path().isEmpty()); }

    QString home() const { return m_home.path(); }
    QString cachesDirectory() const { return m_home.cachesDirectory(); }

private:
    TempHome m_home;
};

// For a whole test binary: every test starts in a fresh container with the client's settings
// at their defaults (no service address, key, cloud prefix or resolver set from outside).
// Install with ::testing::UnitTest::GetInstance()->listeners().Append(new FreshContainerEachTest).
class FreshContainerEachTest : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override;
    void OnTestEnd(const ::testing::TestInfo &) override;

private:
    std::unique_ptr<TempHome> m_home;
};

// The local catalogue service on a free loopback port, with CORVANTA_SERVICE pointing at it
// while it lives.
class LoopbackService
{
public:
    LoopbackService();
    ~LoopbackService();
    LoopbackService(const LoopbackService &) = delete;
    LoopbackService &operator=(const LoopbackService &) = delete;

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:port".
    QString baseUrl() const;
    corvanta::server::CatalogueServer &server() { return *m_server; }

private:
    std::unique_ptr<corvanta::server::CatalogueServer> m_server;
    int m_port = 0;
};

} // namespace testsupport
