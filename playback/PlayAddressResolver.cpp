/*
 * Resolves a marked play address through chained service calls in nested callbacks. The
 * third-video request returns a page address and a step count, and that page is then fetched. With
 * a step below 2, the page text goes to the parse request, whose Url field reaches the completion;
 * otherwise the pass repeats with step - 1 and the page text. One completion is shared through a
 * shared_ptr by all of a pass's lambdas, and the QPointer stops every stage once the resolver is
 * destroyed.
 */
#include "playback/PlayAddressResolver.h"

#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

#include <QJsonObject>
#include <QPointer>

#include <memory>

namespace {

QString currentUid()
{
    // An empty uid is sent when none is stored.
    return KVRSharedManager::startManger()->Uid().value_or(QString());
}

QJsonObject dataOf(const QJsonObject &reply)
{
    return reply.value(QLatin1String("Data")).toObject();
}

} // namespace

PlayAddressResolver::PlayAddressResolver(QObject *parent)
    : QObject(parent)
{}

void PlayAddressResolver::dealWithUrlWithId(const QString &id, const QString &url, bool downLoadFinish,
                                            const QString &step, const QString &data, Completion block)
{
    const QString system = QStringLiteral("1");
    KVRNetInterface *client = KVRNetInterface::startInterface();
    QPointer<PlayAddressResolver> self(this);
    // Each nested lambda copies only the pointer, so one completion object exists per pass, and it
    // can be moved on into the next pass.
    auto shared = std::make_shared<Completion>(std::move(block));

    client->getThirdVideoRequestWithUid(
        currentUid(), id, url, step, data, system,
        [self, client, id, url, downLoadFinish, system, shared](bool ok, const QJsonObject &reply,
                                                                const OptionalText &) {
            // A failure at any stage returns without calling the completion, which ends the whole
            // exchange.
            if (!self || !ok)
                return;
            const QJsonObject payload = dataOf(reply);
            const QString page = ReplyValue::text(payload.value(QLatin1String("Url"))).value_or(QString());
            const qint64 steps = ReplyValue::integerValue(payload.value(QLatin1String("Step")));
            client->getUrlWithUrl(
                page,
                [self, client, id, url, downLoadFinish, system, shared,
                 steps](bool fetched, const OptionalText &pageText, const OptionalText &) {
                    if (!self || !fetched)
                        return;
                    const QString text = pageText.value_or(QString());
                    // A reply Step of 0 or 1 ends the exchange with the parse call. A Step of 3
                    // starts another pass instead, which sends step "2" with this page's text as
                    // its data.
                    if (steps < 2) {
                        client->getParseVideoUrlWithUid(
                            currentUid(), id, url, system, text,
                            [self, shared](bool parsed, const QJsonObject &answer, const OptionalText &) {
                                if (!self || !parsed)
                                    return;
                                // An empty completion is skipped rather than called.
                                if (*shared)
                                    (*shared)(ReplyValue::text(dataOf(answer).value(QLatin1String("Url"))));
                            });
                        return;
                    }
                    // The recursion goes through self because this lambda runs after the original
                    // call has returned; the moved completion is wrapped anew by the next pass.
                    self->dealWithUrlWithId(id, url, downLoadFinish, QString::number(steps - 1), text,
                                            std::move(*shared));
                });
        });
}
