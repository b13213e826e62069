// Storing one pushed message against a store of 40,000 messages (about 3 MB), the way the
// application did it before and the way it does it now, in the same run on the same file:
//   before    the store read three times per message (the reader's item look-up by index, which
//             the property-list library answers by walking the array from its start), the list
//             appended to and written back whole;
//   after     MessageStore::append: one read with the array iterator (none while the file is
//             the one it wrote last), the newest kMaxMessages written back;
//   library   libplist alone: parse the file and write the same tree back (the floor);
//   window    what the main thread does with a pushed message now: it queues the store on the
//             messages' queue and returns (measured to the return).
// Each repetition restores the 40,000-message file first. Prints min / median / max of each.
// Aim: the window answers a push within 50 ms.
//
// Then the flood: 3,000 messages of 60 KB sent at once through the push channel against a store
// of 10,000 messages, each sender answered only once its message is stored, in two ways that
// alternate in the same run:
//   batched   MessageWriter: every message waiting is stored with one read and one rewrite;
//   each      one read and one rewrite of the store per message (the peer), stopped after
//             --each-seconds; what it stored by then is printed.
// A thread pings the window (a call queued to the main thread) every 20 ms while the flood
// runs; the slowest answer is printed. Aim: the flood stored within 10 s, every ping under 50 ms.
//
//   bench_message_store [--reps N] [--before-reps N] [--messages N]   (default 9, 3, 40000)
//                       [--flood-reps N] [--flood N] [--flood-bytes N] [--each-seconds N]
//                                                                     (default 3, 3000, 60000, 20)

#include "service/MessageStore.h"
#include "shell/MessageWriter.h"

#include "components/push/PushClient.h"
#include "components/push/PushWire.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/SerialQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The reader as it was: arrays item by item through the index.
QVariant indexedVariant(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char *value = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(value, qsizetype(length));
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return qint64(value);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i)
            list.append(indexedVariant(plist_array_get_item(node, i)));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            map.insert(QString::fromUtf8(key), indexedVariant(value));
            std::free(key);
        }
        std::free(iter);
        return map;
    }
    default:
        return {};
    }
}

QVariantList readIndexed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    plist_t root = nullptr;
    plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    if (!root)
        return {};
    const QVariantList list = indexedVariant(root).toList();
    plist_free(root);
    return list;
}

void appendBefore(const QString &path, const QVariantMap &message)
{
    QVariantList list = readIndexed(path); // the store's own read
    readIndexed(path); // the check before the store's write
    list.append(message);
    readIndexed(path); // the check inside the property-list write
    platform::writeFileAtomically(path, platform::PropertyList::toData(list));
}

void libraryOnly(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    plist_t root = nullptr;
    plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    char *out = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &out, &length);
    platform::writeFileAtomically(path + QStringLiteral(".copy"), QByteArray(out, qsizetype(length)));
    plist_to_xml_free(out);
    plist_free(root);
}

struct Series
{
    const char *name;
    std::vector<double> ms {};
    void print() const
    {
        if (ms.empty())
            return;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-34s %10.2f %10.2f %10.2f   (%zu runs)\n", name, sorted.front(), sorted[sorted.size() / 2],
                    sorted.back(), sorted.size());
    }
};

QVariantMap message(int i)
{
    return {{QStringLiteral("title"), QStringLiteral("第%1条消息").arg(i)},
            {QStringLiteral("content"), QStringLiteral("消息正文，").repeated(3) + QString::number(i)},
            {QStringLiteral("createtime"), QStringLiteral("2017-03-08 09:15:00")},
            {QStringLiteral("id"), QString::number(100000 + i)},
            {QStringLiteral("isExamine"), QStringLiteral("0")}};
}

// Sends `count` message frames at once over the channel (one connection each) and waits for
// every answer or the deadline; answers the number of "ok" answers. Runs on its own thread.
int sendFlood(const QString &channel, const std::vector<QByteArray> &frames, Clock::time_point deadline)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(channel);
    std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof address.sun_path - 1));
    struct Sender
    {
        QByteArray frame;
        qsizetype sent = 0;
        QByteArray answer;
    };
    // Each sender connects and writes its frame at once, one after the other, without waiting
    // for any answer.
    std::map<int, Sender> open;
    for (const QByteArray &frame : frames) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            std::fprintf(stderr, "connect: %s\n", std::strerror(errno));
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        Sender sender {frame};
        const ssize_t n = ::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
        sender.sent = std::max<ssize_t>(n, 0);
        open[fd] = sender;
    }
    int ok = 0;
    while (!open.empty() && Clock::now() < deadline) {
        std::vector<pollfd> fds;
        for (const auto &[fd, sender] : open)
            fds.push_back({fd, short(sender.sent < sender.frame.size() ? POLLOUT : POLLIN), 0});
        ::poll(fds.data(), fds.size(), 50);
        for (const pollfd &p : fds) {
            if (!p.revents)
                continue;
            Sender &sender = open[p.fd];
            bool done = false;
            if (sender.sent < sender.frame.size()) {
                const ssize_t n = ::send(p.fd, sender.frame.constData() + sender.sent,
                                         size_t(sender.frame.size() - sender.sent), MSG_NOSIGNAL);
                done = n < 0 && errno != EAGAIN;
                if (n > 0)
                    sender.sent += n;
            } else {
                char chunk[512];
                const ssize_t n = ::recv(p.fd, chunk, sizeof chunk, 0);
                if (n > 0)
                    sender.answer.append(chunk, n);
                done = n == 0 || (n < 0 && errno != EAGAIN);
            }
            if (done) {
                ok += sender.answer.contains("\"ok\":true");
                ::close(p.fd);
                open.erase(p.fd);
            }
        }
    }
    for (const auto &[fd, sender] : open)
        ::close(fd);
    return ok;
}

struct FloodResult
{
    double seconds = 0;
    int acknowledged = 0;
    int stored = 0;
    double slowestPingMs = 0;
};

// One flood against the store restored from `store`. `batched` stores through MessageWriter;
// otherwise each message is appended on its own (the peer), until the deadline.
FloodResult flood(const QString &home, const QByteArray &store, const std::vector<QByteArray> &frames, bool batched,
                  double eachSeconds)
{
    platform::writeFileAtomically(MessageStore::path(), store);
    components::PushClient client;
    client.setUp({}, home);
    platform::SerialQueue eachQueue;
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    QObject context;
    client.setMessageKeeper([&](const QVariantMap &userInfo, components::PushClient::Kept kept) {
        const QVariantMap message = MessageStore::messageFromUserInfo(userInfo);
        if (batched) {
            MessageWriter::shared().append(message, &context, [kept](bool ok, qint64) { kept(ok); });
            return;
        }
        eachQueue.enqueue([message, kept, abandoned] {
            if (*abandoned)
                return;
            const bool ok = MessageStore::append(message);
            platform::Scheduler::shared().runOnMain([kept, ok] { kept(ok); });
        });
    });

    std::atomic<bool> running {true};
    std::mutex pingMutex;
    double slowest = 0;
    std::thread pinger([&] {
        while (running) {
            const Clock::time_point sent = Clock::now();
            auto answered = std::make_shared<std::promise<void>>();
            std::future<void> answer = answered->get_future();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [answered] { answered->set_value(); }, Qt::QueuedConnection);
            // Sleeps until the window answers (or the flood is over).
            while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready && running) {}
            {
                std::lock_guard lock(pingMutex);
                slowest = std::max(slowest, msSince(sent));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    FloodResult result;
    QEventLoop loop;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(qint64((batched ? 120 : eachSeconds) * 1000));
    std::thread sender([&] {
        result.acknowledged = sendFlood(client.channelPath(), frames, deadline);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    result.seconds = msSince(start) / 1000;
    sender.join();
    running = false;
    pinger.join();
    result.slowestPingMs = slowest;
    *abandoned = true;
    eachQueue.waitUntilIdle();
    MessageWriter::shared().waitUntilIdle();
    QCoreApplication::processEvents();
    for (const QVariant &message : MessageStore::messages())
        result.stored += message.toMap().value(QStringLiteral("title")).toString().startsWith(QStringLiteral("洪"));
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int reps = 9, beforeReps = 3, count = 40000, floodReps = 3, floodCount = 3000, floodBytes = 60000;
    double eachSeconds = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--reps"))
            reps = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--before-reps"))
            beforeReps = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--messages"))
            count = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--flood-reps"))
            floodReps = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--flood"))
            floodCount = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--flood-bytes"))
            floodBytes = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--each-seconds"))
            eachSeconds = std::max(1.0, std::atof(argv[i + 1]));
    }
    QTemporaryDir home;
    qputenv("CORVANTA_HOME", QFile::encodeName(home.path()));
    const QString path = MessageStore::path();
    QVariantList messages;
    for (int i = 0; i < count; ++i)
        messages.append(message(i));
    const QByteArray store = platform::PropertyList::toData(messages);
    std::printf("store: %d messages, %.1f MB; bound %d messages\n", count, store.size() / 1e6,
                MessageStore::kMaxMessages);
    std::printf("%-34s %10s %10s %10s\n", "ms per pushed message", "min", "median", "max");

    Series before {"before: three indexed reads, write"}, after {"after: one read, bounded write"},
        warm {"after, file unchanged: no read"}, library {"libplist parse + write (floor)"},
        window {"window: queue the push"};
    const QVariantMap pushed = message(count);
    for (int rep = 0; rep < reps; ++rep) {
        const auto timed = [&](Series &series, const std::function<void()> &work) {
            platform::writeFileAtomically(path, store);
            const Clock::time_point start = Clock::now();
            work();
            series.ms.push_back(msSince(start));
        };
        if (rep < beforeReps)
            timed(before, [&] { appendBefore(path, pushed); });
        timed(after, [&] { MessageStore::append(pushed); });
        warm.ms.push_back(0);
        {
            const Clock::time_point start = Clock::now();
            MessageStore::append(pushed); // the file is the one the store wrote
            warm.ms.back() = msSince(start);
        }
        timed(library, [&] { libraryOnly(path); });
        platform::writeFileAtomically(path, store);
        {
            const Clock::time_point start = Clock::now();
            MessageWriter::shared().append(pushed, nullptr, {});
            window.ms.push_back(msSince(start));
            MessageWriter::shared().waitUntilIdle();
        }
    }
    for (const Series *series : {&before, &after, &warm, &library, &window})
        series->print();
    if (floodReps == 0)
        return 0;

    // The flood: one connection per message, all at once.
    rlimit files {};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, rlim_t(3 * floodCount + 256));
    ::setrlimit(RLIMIT_NOFILE, &files);
    QVariantList base;
    for (int i = 0; i < MessageStore::kMaxMessages; ++i)
        base.append(message(i));
    const QByteArray baseStore = platform::PropertyList::toData(base);
    std::vector<QByteArray> frames;
    for (int i = 0; i < floodCount; ++i) {
        const QJsonObject data {{"title", QStringLiteral("洪%1").arg(i)},
                                {"content", QString(floodBytes, QLatin1Char('x'))},
                                {"createtime", "2017-03-08 09:15:00"}};
        frames.push_back(components::push_wire::encodeEnvelope(components::push_wire::Kind::Message,
                                                               {{QStringLiteral("data"), data.toVariantMap()}}));
    }
    std::printf("\nflood: %d messages of %d bytes against %d stored (%.1f MB)\n", floodCount, floodBytes,
                MessageStore::kMaxMessages, baseStore.size() / 1e6);
    Series batchedSeconds {"batched: s to every answer"}, batchedPing {"batched: slowest ping, ms"},
        eachStored {"each: stored in its time"}, eachPing {"each: slowest ping, ms"};
    int batchedShort = 0;
    for (int rep = 0; rep < floodReps; ++rep) {
        const FloodResult batched = flood(home.path(), baseStore, frames, true, eachSeconds);
        batchedSeconds.ms.push_back(batched.seconds);
        batchedPing.ms.push_back(batched.slowestPingMs);
        if (batched.acknowledged != floodCount || batched.stored != floodCount)
            ++batchedShort;
        std::printf("  rep %d batched: %.2f s, %d answered ok, %d stored, slowest ping %.1f ms\n", rep, batched.seconds,
                    batched.acknowledged, batched.stored, batched.slowestPingMs);
        const FloodResult each = flood(home.path(), baseStore, frames, false, eachSeconds);
        eachStored.ms.push_back(each.stored);
        eachPing.ms.push_back(each.slowestPingMs);
        std::printf("  rep %d each: %d answered ok, %d stored in %.1f s, slowest ping %.1f ms\n", rep,
                    each.acknowledged, each.stored, each.seconds, each.slowestPingMs);
    }
    std::printf("%-34s %10s %10s %10s\n", "", "min", "median", "max");
    for (const Series *series : {&batchedSeconds, &batchedPing, &eachStored, &eachPing})
        series->print();
    if (batchedShort)
        std::printf("batched: %d floods not wholly answered and stored\n", batchedShort);
    return 0;
}
