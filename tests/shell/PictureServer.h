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

    // A PNG of one colour, written here: Qt's image writer loads every image plugin it has to
    // ask whether one writes PNG, and the loader's test that reading a JPEG or a PNG loads no
    // other reader would then find them loaded by an earlier test in the process.
    static std::string png(const QColor &colour, int version)
    {
        const int width = 8 + version, height = 8;
        QByteArray raw;
        for (int y = 0; y < height; ++y) {
            raw.append('\0'); // no filter
            for (int x = 0; x < width; ++x)
                raw.append(char(colour.red())).append(char(colour.green())).append(char(colour.blue()));
        }
        QByteArray header;
        appendBigEndian(header, quint32(width));
        appendBigEndian(header, quint32(height));
        header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGB
        QByteArray bytes("\x89PNG\r\n\x1A\n", 8);
        appendChunk(bytes, "IHDR", header);
        appendChunk(bytes, "IDAT", qCompress(raw).mid(4)); // the zlib stream, without Qt's length
        appendChunk(bytes, "IEND", {});
        return bytes.toStdString();
    }

    static void appendBigEndian(QByteArray &out, quint32 value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xFF));
    }

    static void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
    {
        appendBigEndian(out, quint32(data.size()));
        const QByteArray typed = QByteArray(type, 4) + data;
        out.append(typed);
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : typed) {
            crc ^= quint8(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        appendBigEndian(out, crc ^ 0xFFFFFFFFu);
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
