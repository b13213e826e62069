#include "bench/support/TitlePathPeer.h"

#include "service/KVRNetInterface.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace TitlePathPeer {

double chainedReplies(const QString &titleId, const QString &thirdType, QStringList &sources)
{
    auto *client = KVRNetInterface::startInterface();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    bool done = false;
    sources.clear();
    client->getGuessLikeWithUid(QString(), QString(), QStringLiteral("1"), [&](bool, const TitleList &, auto) {
        client->getVideoDetailWithUid(QString(), titleId, thirdType, QStringLiteral("1"),
                                      [&](bool, const QJsonObject &reply, auto) {
                                          const QJsonArray urls = reply.value(QStringLiteral("Data"))
                                                                      .toObject()
                                                                      .value(QStringLiteral("VideoDetailList"))
                                                                      .toArray()
                                                                      .at(0)
                                                                      .toObject()
                                                                      .value(QStringLiteral("Urls"))
                                                                      .toArray();
                                          for (const QJsonValue &url : urls)
                                              sources << url.toObject().value(QStringLiteral("Url")).toString();
                                          done = true;
                                          loop.quit();
                                      });
    });
    if (!done) {
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

double fetch(QNetworkAccessManager &net, const QString &address)
{
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = net.get(QNetworkRequest(QUrl(address)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    reply->readAll();
    reply->deleteLater();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace TitlePathPeer
