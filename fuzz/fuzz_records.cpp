// Every reply kind with records of its own read straight from the text, differentially: every
// input must be accepted exactly when QJsonDocument accepts it as an object, and then give the
// records that the fills give from that document and the same rest of the reply. The input is
// tried as a whole reply, as the inside of Data → data and as the inside of a title detail's
// list of episodes, so that mutations reach the records' own objects.
#include "tests/support/ReplyRecordText.h"

#include "service/ReplyRecords.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

template <class Reply>
void check(const char *kind, const QByteArray &json, const std::optional<QJsonObject> &document,
           std::optional<Reply> (*read)(QByteArrayView), Reply (*fromReply)(QJsonObject), bool hasList = true)
{
    std::optional<Reply> direct = read(json);
    if (direct.has_value() != document.has_value()) {
        std::fprintf(stderr, "%s: acceptance differs: document %d, reader %d\n", kind, int(document.has_value()),
                     int(direct.has_value()));
        std::abort();
    }
    if (direct && testsupport::replyText(*direct) != testsupport::replyText(fromReply(*document))) {
        std::fprintf(stderr, "%s: records differ\n", kind);
        std::abort();
    }
    // The list kept for the archives, parsed from where the reading says it stands, is the list
    // the document holds.
    if (direct && hasList) {
        direct->list.reply = json;
        if (direct->list.parsed() != ReplyValue::listAt(ReplyValue::objectAt(*document, "Data"), "data")) {
            std::fprintf(stderr, "%s: list text differs\n", kind);
            std::abort();
        }
    }
}

void compare(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(json, &error);
    std::optional<QJsonObject> document;
    if (error.error == QJsonParseError::NoError && parsed.isObject())
        document = parsed.object();
    using namespace ReplyRecords;
    check<HomeSectionsReply>("home sections", json, document, homeSections, homeSections);
    check<HomeAdsReply>("home ads", json, document, homeAds, homeAds);
    check<LinkItemsReply>("link items", json, document, linkItems, linkItems);
    check<CategoriesReply>("categories", json, document, categories, categories);
    check<CategoriesReply>("hot types", json, document, hotTypes, hotTypes);
    check<WordsReply>("words", json, document, words, words);
    check<LiveChannelsReply>("live channels", json, document, liveChannels, liveChannels);
    check<NoticeReply>("notice", json, document, notice, notice, false);
    check<TitleDetailReply>("title detail", json, document, titleDetail, titleDetail, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    compare(input);
    compare("{\"IsPost\":true,\"Data\":{\"data\":[" + input + "]}}");
    compare("{\"IsPost\":true,\"Extra\":[],\"Data\":{\"VideoDetailList\":[" + input + "]}}");
    return 0;
}
