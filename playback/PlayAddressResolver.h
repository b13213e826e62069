#pragma once

#include "service/ReplyValue.h"

#include <QObject>
#include <QString>

#include <functional>

// Turns a marked play address into a playable one through the service's stepwise
// exchange: getThirdVideoRequest names a page, the page is fetched and its text sent
// back, while the returned step count is 2 or more; then parseVideoUrl answers with the
// address. The completion is called at most once, on the main thread, and only on
// success; the first failure ends the exchange silently. A resolver that is destroyed
// mid-exchange never calls back.
class PlayAddressResolver : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const OptionalText &playableAddress)>;

    explicit PlayAddressResolver(QObject *parent = nullptr);

    // One pass of the exchange. Start with empty step and data; id and url are carried
    // unchanged through every pass, as is the local-file flag, which the exchange does
    // not use.
    void dealWithUrlWithId(const QString &id, const QString &url, bool downLoadFinish, const QString &step,
                           const QString &data, Completion block);
};
