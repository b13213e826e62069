#pragma once

#include <httplib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A loopback server that hands out small pictures and counts the requests per path.
class PictureServer
{
public:
    PictureServer()
    {
        m_server.Get(R"((?:/TundraStage)?/pic/(\w+)\.png)",
                     [this](const httplib::Request &req, httplib::Response &res) {
                         count(req.path);
                         const std::string name = req.matches[1];
                         const QColor colour = name == "red" ? QColor(Qt::red)
                             : name == "blue"                ? QColor(Qt::blue)
                                                             : QColor(Qt::green);
                         res.set_content(png(colour, m_version.load()), "image/png");
                     });
        // An 8 x 8 red picture in another format: /art/red.jpg and /art/red.png are encoded
        // beforehand (Qt's writer would load every image plugin in this process), any other
        // format on request.
        m_server.Get(R"(/art/\w+\.(\w+))", [this](const httplib::Request &req, httplib::Response &res) {
            count(req.path);
            const std::string format = req.matches[1];
            QByteArray bytes;
            if (format == "jpg") {
                bytes = QByteArray::fromBase64(
                    "/9j/4AAQSkZJRgABAQEAYABgAAD/2wBDAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDAsKCwsNDhIQDQ4RDgsLEBYQERMU"
                    "FRUVDA8XGBYUGBIUFRT/2wBDAQMEBAUEBQkFBQkUDQsNFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQU"
                    "FBQUFBQUFBT/wAARCAAIAAgDASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAj/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QA"
                    "FQEBAQAAAAAAAAAAAAAAAAAABwn/xAAUEQEAAAAAAAAAAAAAAAAAAAAA/9oADAMBAAIRAxEAPwCdAAYqm//Z");
            } else if (format == "png") {
                bytes = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAACXBIWXMAAA7EAAAOxAGVKw4bAA"
                                               "AAEklEQVQImWP8z4AdMOEQH6QSAM1BAQ/Vh5qrAAAAAElFTkSuQmCC");
            } else {
                QImage image(8, 8, QImage::Format_RGB32);
                image.fill(Qt::red);
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, format.c_str());
            }
            res.set_content(bytes.toStdString(), "application/octet-stream");
        });
        m_server.Get("/broken", [this](const httplib::Request &req, httplib::Response &res) {
            count(req.path);
            res.set_content("not a picture", "image/png");
        });
        m_server.Get("/missing", [this](const httplib::Request &req, httplib::Response &res) {
            count(req.path);
            res.status = 404;
            res.set_content(png(Qt::black, 0), "image/png");
        });
        // One request per connection, so that stopping never waits for an idle client.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~PictureServer()
    {
        m_server.stop();
        m_thread.join();
    }

    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }
    int hits(const std::string &path)
    {
        std::lock_guard lock(m_mutex);
        return m_hits[path];
    }
    // Pictures served after this have a different width, so a refreshed copy can be told apart.
    void setVersion(int version) { m_version = version; }

    static std::string png(const QColor &colour, int version)
    {
        QImage image(8 + version, 8, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }

private:
    void count(const std::string &path)
    {
        std::lock_guard lock(m_mutex);
        ++m_hits[path];
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<int> m_version {0};
    std::mutex m_mutex;
    std::map<std::string, int> m_hits;
};
