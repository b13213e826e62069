// Storing one pushed message against a store of 40,000 messages (about 3 MB), the way the
// application did it before and the way it does it now, in the same run on the same file:
//   before    the store read three times per message (the reader's item look-up by index, which
//             the property-list library answers by walking the array from its start), the list
//             appended to and written back whole;
//   after     KVRMessageStore::append: one read with the array iterator (none while the file is
//             the one it wrote last), the newest kMaxMessages written back;
//   library   libplist alone: parse the file and write the same tree back (the floor);
//   window    what the main thread does with a pushed message now: it queues the store on the
//             messages' queue and returns (measured to the return).
// Each repetition restores the 40,000-message file first. Prints min / median / max of each.
// Aim: the window answers a push within 50 ms.
//
//   bench_message_store [--reps N] [--before-reps N] [--messages N]   (default 9, 3, 40000)

#include "service/KVRMessageStore.h"
#include "shell/KVRMessageWriter.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PropertyList.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int reps = 9, beforeReps = 3, count = 40000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--reps"))
            reps = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--before-reps"))
            beforeReps = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--messages"))
            count = std::max(1, std::atoi(argv[i + 1]));
    }
    QTemporaryDir home;
    qputenv("CORVANTA_HOME", QFile::encodeName(home.path()));
    const QString path = KVRMessageStore::path();
    QVariantList messages;
    for (int i = 0; i < count; ++i)
        messages.append(message(i));
    const QByteArray store = platform::PropertyList::toData(messages);
    std::printf("store: %d messages, %.1f MB; bound %d messages\n", count, store.size() / 1e6,
                KVRMessageStore::kMaxMessages);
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
        timed(after, [&] { KVRMessageStore::append(pushed); });
        warm.ms.push_back(0);
        {
            const Clock::time_point start = Clock::now();
            KVRMessageStore::append(pushed); // the file is the one the store wrote
            warm.ms.back() = msSince(start);
        }
        timed(library, [&] { libraryOnly(path); });
        platform::writeFileAtomically(path, store);
        {
            const Clock::time_point start = Clock::now();
            KVRMessageWriter::shared().append(pushed, nullptr, {});
            window.ms.push_back(msSince(start));
            KVRMessageWriter::shared().waitUntilIdle();
        }
    }
    for (const Series *series : {&before, &after, &warm, &library, &window})
        series->print();
    return 0;
}
