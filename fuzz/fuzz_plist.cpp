// The property-list reader: any bytes as a stored file, and what it reads written back.
#include "platform/foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using platform::PropertyList;
    const auto value = PropertyList::fromData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!value)
        return 0;
    for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        const QByteArray written = PropertyList::toData(*value, format);
        if (!written.isEmpty())
            PropertyList::fromData(written);
    }
    return 0;
}
