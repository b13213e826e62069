// The start-up benchmark's peer for a full home: a plain Qt Widgets program that does the work a
// later start of the application does for its first full frame, the plain way. It posts the same
// requests to the same local service (read from the file in FULL_HOME_PEER_REQUESTS, one a line:
// the endpoint, a tab, the form body, as the application sent them, in that order): the first (the
// user's id) first, the others together once it is answered, as they carry the id it answers
// with. It deciphers each reply with
// OpenSSL's DES-CBC, parses it with QJsonDocument, loads the same posters (every picture in the
// folder FULL_HOME_PEER_PICTURES, the application's picture cache after its warm-up, decoded on
// the thread pool) and draws the titles and posters in a scroll area of the phone's size.
//
// CORVANTA_SERVICE gives the service's address; CORVANTA_DES_KEY and CORVANTA_DES_IV the key
// material, as for the application.

#include "service/DesKeyDefaults.h"

// DES is offered only through the deprecated low-level functions (or the legacy provider).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QThreadPool>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

QByteArray keyMaterial(const char *variable, const char *fallback)
{
    const QByteArray text = qEnvironmentVariableIsSet(variable) ? qgetenv(variable) : QByteArray(fallback);
    return QByteArray::fromBase64(text);
}

// base64 of DES-CBC with PKCS#7 padding; empty when it does not decipher.
QByteArray decipher(const QByteArray &body, const QByteArray &key, const QByteArray &iv)
{
    const QByteArray cipher = QByteArray::fromBase64(body.trimmed());
    if (cipher.isEmpty() || cipher.size() % 8 != 0 || key.size() != 8 || iv.size() != 8)
        return {};
    DES_cblock keyBlock, chain;
    std::memcpy(keyBlock, key.constData(), 8);
    std::memcpy(chain, iv.constData(), 8);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&keyBlock, &schedule);
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    DES_ncbc_encrypt(reinterpret_cast<const unsigned char *>(cipher.constData()),
                     reinterpret_cast<unsigned char *>(plain.data()), long(cipher.size()), &schedule, &chain,
                     DES_DECRYPT);
    const int padding = static_cast<unsigned char>(plain.back());
    if (padding < 1 || padding > 8)
        return {};
    plain.chop(padding);
    return plain;
}

// The texts a list shows: the first short text of every object in the reply, in order.
void collectTitles(const QJsonValue &value, QStringList &titles)
{
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            collectTitles(element, titles);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it->isString() && !it->toString().isEmpty() && !it->toString().contains(QLatin1String("://"))) {
                titles << it->toString().left(24);
                break;
            }
        for (auto it = object.begin(); it != object.end(); ++it)
            if (it->isArray() || it->isObject())
                collectTitles(*it, titles);
    }
}

// Rows of a poster and a title, two to a row, as the home's sections show them.
class Tiles : public QWidget
{
public:
    static constexpr int kTileWidth = 177, kPosterHeight = 236, kTitleHeight = 30, kGap = 7;
    QStringList titles;
    QList<QImage> posters;

    void relayout()
    {
        const qsizetype tiles = std::max(titles.size(), posters.size());
        resize(375, int((tiles + 1) / 2) * (kPosterHeight + kTitleHeight + kGap) + kGap);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        painter.setFont(m_font);
        const qsizetype tiles = std::max(titles.size(), posters.size());
        for (qsizetype i = 0; i < tiles; ++i) {
            const QRect poster(kGap + int(i % 2) * (kTileWidth + kGap),
                               kGap + int(i / 2) * (kPosterHeight + kTitleHeight + kGap), kTileWidth, kPosterHeight);
            if (!poster.adjusted(0, 0, 0, kTitleHeight).intersects(event->rect()))
                continue;
            if (i < posters.size())
                painter.drawImage(poster, posters[i]);
            else
                painter.fillRect(poster, QColor(0xee, 0xee, 0xee));
            if (i < titles.size())
                painter.drawText(poster.translated(0, kPosterHeight).adjusted(0, 0, 0, kTitleHeight - kPosterHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter, titles[i]);
        }
    }

private:
    QFont m_font {QStringLiteral("WenQuanYi Micro Hei"), -1};
};

// Decodes a picture file on the thread pool and hands the picture to `tiles` on the main thread.
void loadPoster(const QString &path, Tiles *tiles)
{
    QThreadPool::globalInstance()->start([path, tiles] {
        QImage image(path);
        if (!image.isNull())
            QMetaObject::invokeMethod(tiles, [tiles, image] {
                tiles->posters << image;
                tiles->relayout();
            });
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QScrollArea window;
    window.setFixedSize(375, 667);
    window.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *tiles = new Tiles;
    tiles->relayout();
    window.setWidget(tiles);
    window.show();

    QString base = qEnvironmentVariable("CORVANTA_SERVICE", QStringLiteral("http://127.0.0.1:8080"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QByteArray key = keyMaterial("CORVANTA_DES_KEY", corvanta::kDefaultDesKey);
    const QByteArray iv = keyMaterial("CORVANTA_DES_IV", corvanta::kDefaultDesIv);

    QFile requests(qEnvironmentVariable("FULL_HOME_PEER_REQUESTS"));
    if (!requests.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "full-home peer: no requests file\n");
        return 2;
    }
    QList<QByteArray> lines = requests.readAll().split('\n');
    lines.removeIf([](const QByteArray &line) { return line.indexOf('\t') <= 0; });
    if (lines.isEmpty()) {
        std::fprintf(stderr, "full-home peer: no requests\n");
        return 2;
    }
    QNetworkAccessManager network;
    // Posts a request; `then` runs once its reply has been read.
    const auto post = [&](const QByteArray &line, const std::function<void()> &then) {
        const qsizetype tab = line.indexOf('\t');
        QNetworkRequest request(QUrl(base + QStringLiteral("/TundraStage/API/") + QString::fromUtf8(line.left(tab))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        QNetworkReply *reply = network.post(request, line.mid(tab + 1));
        QObject::connect(reply, &QNetworkReply::finished, tiles, [reply, tiles, key, iv, then] {
            reply->deleteLater();
            const QJsonDocument document = QJsonDocument::fromJson(decipher(reply->readAll(), key, iv));
            if (document.isNull()) {
                std::fprintf(stderr, "full-home peer: a reply did not decipher\n");
                return;
            }
            collectTitles(document.object().value(QLatin1String("Data")), tiles->titles);
            tiles->relayout();
            if (then)
                then();
        });
    };
    post(lines.front(), [&] {
        for (qsizetype i = 1; i < lines.size(); ++i)
            post(lines[i], {});
    });
    const QDir pictures(qEnvironmentVariable("FULL_HOME_PEER_PICTURES"));
    for (const QString &name : pictures.entryList(QDir::Files, QDir::Name))
        loadPoster(pictures.filePath(name), tiles);
    return QApplication::exec();
}
