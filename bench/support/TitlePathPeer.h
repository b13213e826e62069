#pragma once

#include <QString>
#include <QStringList>

class QNetworkAccessManager;

// The service side of the peer the tap benchmarks compare a tile tap with: what the title page's
// path asks of the service, done plainly in the same process.
namespace TitlePathPeer {

// The title page's chained replies through the service client (related titles, then the
// title's detail); `sources` gets the addresses of the first episode's sources, in order.
// Milliseconds, or -1 when a reply did not come within 15 seconds.
double chainedReplies(const QString &titleId, const QString &thirdType, QStringList &sources);
// One GET of `address` read to its end, waiting at most 15 seconds (milliseconds).
double fetch(QNetworkAccessManager &net, const QString &address);

} // namespace TitlePathPeer
