#include "tests/playback/PlayerTestSupport.h"
#include "tests/support/TestSupport.h"

#include "components/imageloader/ImageLoader.h"

#include <httplib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>

namespace playertest {

QString mediaPath(const QString &name)
{
    return QStringLiteral(PLAYER_TEST_MEDIA "/") + name;
}

components::MpvMediaPlayer *mpvPlayer()
{
    return dynamic_cast<components::MpvMediaPlayer *>(components::MediaPlayer::sharedInstance());
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QStringList RecordingDelegate::names() const
{
    QStringList out;
    for (const Notice &n : notices)
        if (!n.name.endsWith(QLatin1String("Preference")))
            out << n.name;
    return out;
}

int RecordingDelegate::count(const QString &name) const
{
    return int(std::count_if(notices.begin(), notices.end(), [&](const Notice &n) { return n.name == name; }));
}

bool RecordingDelegate::waitFor(const QString &name, int timeoutMs)
{
    return waitUntil([&] { return count(name) > 0; }, timeoutMs);
}

void RecordingDelegate::add(const QString &name, const QVariant &arg)
{
    notices.append({name, arg});
    if (probe)
        probe(name);
}

MediaServer::MediaServer()
    : m_server(std::make_unique<httplib::Server>())
{
    m_server->Get(R"(/media/([A-Za-z0-9_.]+))", [this](const httplib::Request &req, httplib::Response &res) {
        ++m_requests;
        if (req.has_param("noranges")) {
            // The whole file whatever was asked for: the server applies the ranges it parsed, so
            // they are forgotten here.
            const_cast<httplib::Request &>(req).ranges.clear();
        }
        QFile file(mediaPath(QString::fromStdString(req.matches[1])));
        if (!file.open(QIODevice::ReadOnly)) {
            res.status = 404;
            return;
        }
        auto body = std::make_shared<std::string>(file.readAll().toStdString());
        const long throttle = req.has_param("throttle") ? std::stol(req.get_param_value("throttle")) : 0;
        if (throttle <= 0) {
            res.set_content(*body, "video/mp4"); // ranges are handled by the server
            return;
        }
        // Ten slices a second of throttle/10 bytes each.
        const size_t slice = size_t(std::max(1L, throttle / 10));
        res.set_content_provider(body->size(), "video/mp4",
                                 [body, slice](size_t offset, size_t length, httplib::DataSink &sink) {
                                     const size_t n = std::min(slice, length);
                                     std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                     return sink.write(body->data() + offset, n);
                                 });
    });
    // A playlist that names a file on this machine: an address must never reach local files.
    m_server->Get("/local.m3u", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("#EXTM3U\nfile://" + mediaPath("clip3s.mp4").toStdString() + "\n", "audio/x-mpegurl");
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::yield();
}

MediaServer::~MediaServer()
{
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString MediaServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

} // namespace playertest

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::FreshContainerEachTest);
    const int result = RUN_ALL_TESTS();
    // The shared player outlives the tests; stop it while the application still exists.
    components::MediaPlayer::sharedInstance()->unSetupPlayer();
    components::ImageLoader::releaseShared();
    QThreadPool::globalInstance()->waitForDone(60000);
    return result;
}
