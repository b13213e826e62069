// The push channel's frame and payload decoding: a length prefix, then the JSON envelope; then
// what the application makes of a notification's payload and of a custom message.
#include "components/push/PushWire.h"
#include "service/MessageStore.h"
#include "service/PushRoute.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace components::push_wire;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    if (input.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(input.constData());
        if (length > 0 && length <= quint32(kMaxFrameBytes) && qsizetype(length) + 4 == input.size()) {
            if (const auto envelope = decodeEnvelope(input.mid(4), &error)) {
                frame(encodeEnvelope(envelope->kind, envelope->body));
                if (envelope->kind == Kind::Notification)
                    PushRoute::fromPayload(envelope->body);
                else
                    MessageStore::messageFromUserInfo({{QStringLiteral("content"), envelope->body}});
            }
        }
    }
    decodeEnvelope(input, &error);
    decodeObject(input, &error);
    return 0;
}
