#pragma once

#include "service/RequestKinds.h"

#include <QMap>
#include <QString>

#include <initializer_list>
#include <span>

// A request's parameter set: field name → text. QMap keeps the fields in the order the
// form encoding writes them.
using RequestParameters = QMap<QString, QString>;

// The parameter set of a request kind: Method, Platform "ios", Version "13", Package, the user id
// as Uid (the device identifier as Device for getUid), System, the kind's own fields unchanged,
// and Sign: the MD5 of Method, the user id (device identifier) and System joined. Which argument
// goes into which field is the kind's row in the table of request kinds (RequestKinds.h).
class KVRNetdata
{
public:
    // The parameter set of a kind from its arguments, in the order of its row's fields.
    static RequestParameters parametersOf(RequestKind kind, std::span<const QString> arguments);
    static RequestParameters parametersOf(RequestKind kind, std::initializer_list<QString> arguments)
    {
        return parametersOf(kind, std::span<const QString>(arguments.begin(), arguments.size()));
    }
};
