// The list reply read straight into title records, differentially: every input must be accepted
// exactly when QJsonDocument accepts it as an object, and then give the records initWithDict fills
// from that document and the same rest of the reply. The input is tried as a whole reply and as
// the inside of a reply's list of titles, so that mutations reach the title objects.
#include "tests/support/TitleRecordText.h"

#include "service/TitleList.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void compare(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    const bool accepted = error.error == QJsonParseError::NoError && document.isObject();
    const std::optional<TitleList> read = TitleList::fromJson(json);
    if (read.has_value() != accepted) {
        std::fprintf(stderr, "acceptance differs: document %d, list reader %d\n", int(accepted), int(read.has_value()));
        std::abort();
    }
    if (!read)
        return;
    const TitleList expected = TitleList::fromReply(document.object());
    if (testsupport::titleTexts(read->titles) != testsupport::titleTexts(expected.titles)) {
        std::fprintf(stderr, "records differ\n");
        std::abort();
    }
    if (testsupport::jsonText(read->reply) != testsupport::jsonText(expected.reply)) {
        std::fprintf(stderr, "rest of the reply differs\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    compare(input);
    compare("{\"IsPost\":true,\"Data\":{\"data\":[" + input + "]}}");
    return 0;
}
