// A reply body through decryption, JSON and every record fill. The input is tried twice: as the
// body the service sends (base64 of DES) and as the plain JSON inside one, sealed with the
// reply key first, so that mutations reach the record fill.
#include "server/ReplyCipher.h"
#include "service/KVRHomeVideoModel.h"
#include "service/KVRNetInterface.h"
#include "service/KVRVideoDetailListSingleModel.h"
#include "service/KVRVideoDetailModel.h"
#include "service/KVRVideoDetailUrlModel.h"
#include "service/KVRVideoInfoModel.h"
#include "service/VideoTypeModel.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

void fillEvery(const QJsonValue &value, int depth)
{
    if (depth > 8)
        return;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            fillEvery(item, depth + 1);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    KVRVideoInfoModel::initWithDict(object);
    KVRHomeVideoModel::initWithDict(object);
    KVRVideoDetailModel::initWithDetailDict(object);
    KVRVideoDetailUrlModel::initWithUrlDict(object);
    KVRVideoDetailListSingleModel::initWithSingleDict(object);
    VideoTypeModel::initWithTypeDict(object);
    for (const QJsonValue &member : object)
        fillEvery(member, depth + 1);
}

void deliver(const QByteArray &body)
{
    KVRNetInterface::deliverBody(body, [](bool ok, const QJsonObject &reply, const OptionalText &) {
        if (ok)
            fillEvery(reply.value(QLatin1String("Data")), 0);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const corvanta::server::ReplyCipher cipher;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    deliver(input);
    deliver(QByteArray::fromStdString(cipher.encrypt(std::string_view(input.constData(), size_t(input.size())))));
    return 0;
}
