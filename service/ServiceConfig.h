#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// Settings of the service client, read from the environment at each use so that a run
// (or a test) can point the client elsewhere. The key material is never printed.
namespace ServiceConfig {

// CORVANTA_SERVICE, default "http://127.0.0.1:8080", without trailing slashes.
QString baseAddress();

// The reply key and initialisation vector as base64 texts (CORVANTA_DES_KEY and
// CORVANTA_DES_IV, defaults in DesKeyDefaults.h).
QByteArray desKeyText();
QByteArray desIvText();

// Play-address mapping: the 21-character cloud prefix (CORVANTA_CLOUD_PREFIX; a value of
// another length is ignored), the outside resolver's base address (CORVANTA_RESOLVER)
// and its referrer word (CORVANTA_RESOLVER_REF).
QString cloudPrefix();
QString resolverAddress();
QString resolverReferrer();

// How long a service request may take: 10 seconds, or CORVANTA_REQUEST_TIMEOUT_MS when it is a
// whole number of milliseconds from 1 (tests shorten it to meet a slow service quickly).
std::chrono::milliseconds requestTimeout();

inline constexpr int kCloudPrefixLength = 21;

} // namespace ServiceConfig
