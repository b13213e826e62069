#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// Fetches the bytes at an address and waits for them, for work that runs on a background
// queue (posters, source logos). Nothing when the address is not a web address, the fetch
// failed, timed out or brought no bytes. Safe on any thread: on the main thread (the virtual
// clock runs background work there) it fetches on a thread of its own and waits.
std::optional<QByteArray> fetchBytesBlocking(const QString &address,
                                             std::chrono::milliseconds timeout = std::chrono::milliseconds(15000));
