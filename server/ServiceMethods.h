#pragma once

#include "server/Catalogue.h"

#include "service/RequestKinds.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvanta::server {

using Fields = std::map<std::string, std::string>;

// One answer before it is wrapped into the envelope.
struct Reply
{
    bool ok = true;
    std::string error; // short Chinese text when !ok
    QJsonObject data;
    std::optional<QJsonArray> extra; // only the title detail has it

    static Reply failure(std::string text);
    static Reply success(QJsonObject data = {});
};

struct CallContext
{
    const Catalogue &catalogue;
    ServiceState &state;
    std::chrono::system_clock::time_point now;
    std::string baseUrl; // "http://127.0.0.1:<port>"
};

// One request kind that the service answers: its row in the table of request kinds (endpoint,
// method and fields, shared with the client's builders) and its handler.
struct ServiceKind
{
    RequestKind kind;
    Reply (*handle)(const Fields &fields, CallContext &context);
};

// The 31 kinds, in the order in which kinds of one method on one endpoint are tried: the first
// whose fields are all present answers.
const std::vector<ServiceKind> &serviceKinds();

// Checks the method, the common fields and the signature, finds the kind and answers it.
Reply answerRequest(const std::string &endpoint, const Fields &fields, CallContext &context);

// The signature a request of this method must carry for that user id (the device for "getUid").
std::string signatureFor(const std::string &method, const std::string &userOrDevice, const std::string &system);

// The text of page `pass` (from 1) of a marked address's exchange, and its address on the service.
std::string exchangePageText(const std::string &markedUrl, int pass);
std::string exchangePagePath(const std::string &markedUrl, int pass);
// The marked address whose exchange pages carry this token.
std::string exchangeToken(const std::string &markedUrl);

} // namespace corvanta::server
