// Stored files as a corrupted disk or another program could leave them: no store may stop
// the process, lose the user's file without keeping it, or read them as anything but empty.
#include "tests/support/SharedValuePlist.h"

#include "service/AppSettings.h"
#include "service/FileManager.h"
#include "service/MessageStore.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <limits>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A binary property list from its objects (already encoded, references as 4-byte numbers).
QByteArray binaryList(const std::vector<QByteArray> &objects, quint32 root = 0)
{
    // Lays the given objects after the eight-byte header, records where each one starts, then
    // appends the offset table and the trailer; the root is object 0 unless given.
    QByteArray out("bplist00");
    std::vector<quint32> offsets;
    for (const QByteArray &object : objects) {
        // The offsets are taken before each object is appended, so entry k is the byte position of
        // object k. The first object always starts at 8, just after the header.
        offsets.push_back(quint32(out.size()));
        out += object;
    }
    // The table starts where the last object ends; the trailer gives this position so that a
    // reader can find the offsets.
    const quint32 table = quint32(out.size());
    // Writes value as width big-endian bytes, filling from the last byte back; be(0x0102, 4) gives
    // 00 00 01 02. Bytes above width are dropped.
    const auto be = [](quint64 value, int width) {
        QByteArray bytes(width, '\0');
        for (int i = width - 1; i >= 0; --i, value >>= 8)
            bytes[i] = char(value & 0xff);
        return bytes;
    };
    for (quint32 offset : offsets)
        out += be(offset, 4);
    // The trailer is six zero bytes, then the widths of offsets and of references (both 4,
    // matching be(offset, 4) and ref), then the object count, the root index and the table
    // position, each as eight bytes.
    out += QByteArray(6, '\0') + char(4) + char(4) + be(objects.size(), 8) + be(root, 8) + be(table, 8);
    return out;
}

// A 4-byte big-endian object index, the same encoding as be(index, 4), so objects can refer to
// each other by position.
QByteArray ref(quint32 index)
{
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i, index >>= 8)
        bytes[i] = char(index & 0xff);
    return bytes;
}

// An ASCII text whose length goes in the low four bits of the marker byte, so only texts of up to
// 15 bytes encode correctly.
QByteArray ascii(const QByteArray &text)
{
    return char(0x50 | text.size()) + text;
}

// A UTF-16 text; as with ascii, the length in the marker's low four bits counts UTF-16 units and
// is limited to 15.
QByteArray utf16(const QString &text)
{
    // Each unit is written high byte first, so U+0000 becomes two zero bytes.
    QByteArray out(1, char(0x60 | text.size()));
    for (QChar c : text)
        out += char(c.unicode() >> 8) + QByteArray(1, char(c.unicode() & 0xff));
    return out;
}

// Builds depth nested arrays: object i holds only a reference to object i + 1, and the last object
// is empty. deepBinary(3) reads as [[[]]]; any depth of 1 or less gives one empty array.
QByteArray deepBinary(int depth)
{
    std::vector<QByteArray> objects;
    // The bound i + 1 < depth leaves room for the closing empty array, so the list holds exactly
    // depth arrays.
    for (int i = 0; i + 1 < depth; ++i)
        objects.push_back(QByteArray(1, char(0xA1)) + ref(quint32(i + 1)));
    objects.push_back(QByteArray(1, char(0xA0)));
    return binaryList(objects);
}

// The same nesting in XML: depth opening tags followed by depth closing tags.
QByteArray deepXml(int depth)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + QByteArray("<array>").repeated(depth)
        + QByteArray("</array>").repeated(depth) + "</plist>";
}

// A file's content paired with a label that the tests print when a check fails.
struct Hostile
{
    const char *what;
    QByteArray content;
};

// Hostile files for a store whose top level is a dictionary (dict = true) or an array.
std::vector<Hostile> hostileFiles(bool dict)
{
    // The settings file that stopped the application: {"uid": "\u0000"} as UTF-16.
    const QByteArray nulValue = QByteArray::fromHex(
        "62706c6973743030d1010253756964610000080b0f00000000000001010000000000000003000000000000000000000000000000"
        "12");
    // A one-entry dictionary whose key, object 1, is "u" followed by U+0000, and whose value,
    // object 2, is "v".
    const QByteArray nulKey
        = binaryList({QByteArray(1, char(0xD1)) + ref(1) + ref(2), utf16(QStringLiteral("u") + QChar(0)), ascii("v")});
    // The lengths 62 and 50 are passed explicitly because the char-pointer constructor alone would
    // stop at the embedded NUL and lose the rest of the document.
    const QByteArray nulXml = dict ? QByteArray("<plist><dict><key>uid</key><string>a\0b</string></dict></plist>", 62)
                                   : QByteArray("<plist><array><string>a\0b</string></array></plist>", 50);
    // A valid file that the truncated case cuts short by 7 bytes, so its trailer is incomplete.
    const QByteArray good
        = platform::PropertyList::toData(dict ? QVariant(QVariantMap {{QStringLiteral("k"), QStringLiteral("v")}})
                                              : QVariant(QVariantList {QVariantMap {{QStringLiteral("Id"), 1}}}),
                                         platform::PropertyList::Format::Binary);
    // The opposite top-level kind: an array for a dictionary store, a dictionary for a list store.
    const QByteArray otherType = platform::PropertyList::toData(
        dict ? QVariant(QVariantList {QStringLiteral("a")}) : QVariant(QVariantMap {{QStringLiteral("a"), 1}}));
    // An array holding itself, and arrays that hold the next one twice, 40 and 21 times over
    // (the 21 levels expand into four million values), the same with dictionaries, and one
    // array shared by two others.
    const QByteArray cycle = binaryList({QByteArray(1, char(0xA1)) + ref(0)});
    // Object i refers twice to object i + 1, and the last level refers to "x", so the file holds
    // levels + 3 objects but expands to 2^levels leaves. Forty levels give about 1.1 trillion.
    const auto doubling = [](quint32 levels, bool dicts) {
        std::vector<QByteArray> objects;
        for (quint32 i = 0; i < levels; ++i) {
            // In the dictionary form both keys, "a" and "b" (objects levels + 1 and levels + 2),
            // point to the next level.
            objects.push_back(dicts ? QByteArray(1, char(0xD2)) + ref(levels + 1) + ref(levels + 2) + ref(i + 1)
                                      + ref(i + 1)
                                    : QByteArray(1, char(0xA2)) + ref(i + 1) + ref(i + 1));
        }
        objects.push_back(ascii("x"));
        objects.push_back(ascii("a"));
        objects.push_back(ascii("b"));
        return binaryList(objects);
    };
    // The root holds two one-element arrays, and both refer to the same empty array, object 3. The
    // sharing forms no cycle.
    const QByteArray shared
        = binaryList({QByteArray(1, char(0xA2)) + ref(1) + ref(2), QByteArray(1, char(0xA1)) + ref(3),
                      QByteArray(1, char(0xA1)) + ref(3), QByteArray(1, char(0xA0))});
    // For dictionary stores the first case is the fixed file above; for list stores it is a
    // one-element array holding a text of a single U+0000.
    return {
        {"U+0000 in a UTF-16 text",
         dict ? nulValue : binaryList({QByteArray(1, char(0xA1)) + ref(1), utf16(QString(QChar(0)))})},
        {"U+0000 in a key", nulKey},
        {"raw NUL in an XML text", nulXml},
        {"100,000-deep binary nesting", deepBinary(100000)},
        {"100,000-deep XML nesting", deepXml(100000)},
        {"a reference cycle", cycle},
        {"references doubling 40 times", doubling(40, false)},
        {"arrays doubling 21 times", doubling(21, false)},
        {"dictionaries doubling 21 times", doubling(21, true)},
        {"an array shared by two arrays", shared},
        {"one text behind every value", sharedValuePlist(dict)},
        {"one data value behind every value", sharedValuePlist(dict, true)},
        {"truncated", good.left(good.size() - 7)},
        {"wrong top-level type", otherType},
    };
}

// Writes the bytes exactly as given, bypassing every store, and creates the parent folder first.
void writeRaw(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE in a void helper only returns from the helper, so the calling test goes on after
    // a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray readRaw(const QString &path)
{
    QFile file(path);
    // A missing file reads as an empty array, so a comparison with the expected content fails
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(HostileStores, SettingsStoreReadsEmptyAndKeepsTheFile)
{
    const QString path = platform::UserDefaults::standard().filePath();
    for (const Hostile &file : hostileFiles(true)) {
        // Removes the kept copy from the previous case, so the check after the read cannot pass on
        // an older copy.
        QFile::remove(path + QStringLiteral(".corrupt"));
        writeRaw(path, file.content);
        // A fresh UserDefaults on the same path makes each case start by reading the hostile file.
        platform::UserDefaults defaults(path);
        EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty()) << file.what;
        // Reading alone must not move the file aside.
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".corrupt"))) << file.what;
        // The first write moves the unreadable file to .corrupt with its bytes unchanged, then
        // stores only the new key.
        defaults.setObject(QStringLiteral("uid"), QStringLiteral("U1"));
        EXPECT_EQ(readRaw(path + QStringLiteral(".corrupt")), file.content) << file.what;
        EXPECT_EQ(platform::PropertyList::readMap(path).value_or(QVariantMap()),
                  (QVariantMap {{QStringLiteral("uid"), QStringLiteral("U1")}}))
            << file.what;
        // Only the last unreadable file is kept; a readable one is replaced without a copy.
        defaults.setObject(QStringLiteral("uid"), QStringLiteral("U2"));
        // The second write replaces a readable file, so .corrupt still holds the hostile bytes
        // rather than the U1 settings.
        EXPECT_EQ(readRaw(path + QStringLiteral(".corrupt")), file.content) << file.what;
    }
}

TEST(HostileStores, ListStoresReadEmptyAndKeepTheFile)
{
    const QString history = FileManager::cachesPath(QStringLiteral("historyMovie.plist"));
    const QString downloads = FileManager::cachesPath(QStringLiteral("locationMovie.plist"));
    const QVariantMap record {{QStringLiteral("Id"), 7}, {QStringLiteral("movieId"), QStringLiteral("m")}};
    for (const Hostile &file : hostileFiles(false)) {
        // Both the history and the download lists get the same cases, each through its own path.
        for (const QString &path : {history, downloads}) {
            writeRaw(path, file.content);
            EXPECT_TRUE(FileManager::readPlistFile(path).isEmpty()) << file.what;
            // For an unreadable file the look-up gives {"1", 0.0}.
            EXPECT_EQ(FileManager::findTheLast(QStringLiteral("m"), path), (QVariantList {QStringLiteral("1"), 0.0}))
                << file.what;
            EXPECT_TRUE(FileManager::readLoadPlistFile(path).isEmpty()) << file.what;
            EXPECT_FALSE(FileManager::checkTheId(QStringLiteral("7"), path)) << file.what;
            // A look-up never replaces the file; the first write keeps it beside the new one.
            FileManager::updateTheDictionary(QStringLiteral("7"), path, QStringLiteral("HaveLoad"), 1);
            // After the update the bytes are still those written by writeRaw.
            EXPECT_EQ(readRaw(path), file.content) << file.what;
            FileManager::writeMovieInfoDic(record, path);
            // Only writeMovieInfoDic replaces the file, and it keeps the hostile bytes under
            // .corrupt.
            EXPECT_EQ(readRaw(path + QStringLiteral(".corrupt")), file.content) << file.what;
            // The new file holds just the one record, with nothing taken from the hostile content.
            EXPECT_EQ(FileManager::readPlistFile(path), QVariantList {record}) << file.what;
        }
    }
}

// Settings that hold more than a settings value may, or a file larger than settings may be,
// read as empty and are kept aside by the next write; such a value is never stored.
TEST(HostileStores, OversizedSettingsAreRefusedAndKeptAside)
{
    using platform::UserDefaults;
    const QString path = UserDefaults::standard().filePath();
    const QString longText(UserDefaults::kMaxValueBytes, QLatin1Char('x')); // twice the bound as UTF-16
    // Forty texts of just over 30,000 characters, about 1.2 million characters in all. The keys
    // "0" to "39" and the index suffix keep every entry distinct.
    QVariantMap manyValues;
    for (int i = 0; i < 40; ++i)
        manyValues.insert(QString::number(i), QString(30000, QLatin1Char('v')) + QString::number(i));
    const struct
    {
        const char *what;
        QVariantMap stored;
    } cases[] = {
        {"one long text", {{QStringLiteral("uid"), QStringLiteral("U")}, {QStringLiteral("ShareUrl"), longText}}},
        {"long data in a list",
         {{QStringLiteral("list"), QVariantList {QByteArray(UserDefaults::kMaxValueBytes + 1, 'd')}}}},
        {"a file larger than settings may be", manyValues},
    };
    for (const auto &c : cases) {
        QFile::remove(path + QStringLiteral(".corrupt"));
        // Writes through PropertyList directly, so the oversized values reach the file without
        // passing UserDefaults' checks.
        ASSERT_TRUE(platform::PropertyList::write(path, c.stored, platform::PropertyList::Format::Binary));
        // The bytes are captured so that they can be compared with the copy kept aside by the next
        // write.
        const QByteArray content = readRaw(path);
        UserDefaults defaults(path);
        EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".corrupt"))) << c.what;
        defaults.setObject(QStringLiteral("uid"), QStringLiteral("U1"));
        EXPECT_EQ(readRaw(path + QStringLiteral(".corrupt")), content) << c.what;
        EXPECT_EQ(platform::PropertyList::readMap(path).value_or(QVariantMap()),
                  (QVariantMap {{QStringLiteral("uid"), QStringLiteral("U1")}}))
            << c.what;
    }

    // The loop leaves the file as {uid: U1}, and this check starts from that.
    UserDefaults defaults(path);
    defaults.setObject(QStringLiteral("ShareUrl"), longText);
    // The long "a" is refused while the short "b" in the same call is still stored, as the final
    // expected map shows.
    defaults.setObjects({{QStringLiteral("a"), longText}, {QStringLiteral("b"), QStringLiteral("short")}});
    // A refused initial value returns an invalid QVariant.
    EXPECT_EQ(defaults.setInitialObject(QStringLiteral("c"), longText), QVariant());
    EXPECT_EQ(
        platform::PropertyList::readMap(path).value_or(QVariantMap()),
        (QVariantMap {{QStringLiteral("uid"), QStringLiteral("U1")}, {QStringLiteral("b"), QStringLiteral("short")}}));
}

// The pushed messages' store keeps a refused file aside under a name of its own.
TEST(HostileStores, MessageStoreReadsEmptyAndKeepsTheFile)
{
    // This store keeps the refused file under .unreadable rather than .corrupt.
    const QString path = MessageStore::path();
    const QVariantMap message {{QStringLiteral("title"), QStringLiteral("新")}, {QStringLiteral("isExamine"), "0"}};
    for (const Hostile &file : hostileFiles(false)) {
        QFile::remove(path + QStringLiteral(".unreadable"));
        writeRaw(path, file.content);
        EXPECT_TRUE(MessageStore::messages().isEmpty()) << file.what;
        // The append must succeed even though the existing file could not be read.
        ASSERT_TRUE(MessageStore::append(message)) << file.what;
        EXPECT_EQ(readRaw(path + QStringLiteral(".unreadable")), file.content) << file.what;
        EXPECT_EQ(MessageStore::messages(), QVariantList {message}) << file.what;
    }
}

TEST(HostileStores, NestingWithinTheLimitStillReads)
{
    for (const QByteArray &content :
         {deepBinary(platform::PropertyList::kMaxDepth - 2), deepXml(platform::PropertyList::kMaxDepth - 2)}) {
        const auto value = platform::PropertyList::fromData(content);
        ASSERT_TRUE(value.has_value());
        int depth = 0;
        // Counts lists by following the first element. value(0) on the innermost empty list
        // returns an invalid QVariant, which ends the loop, so deepBinary(n) counts n.
        for (QVariant at = *value; at.typeId() == QMetaType::QVariantList; at = at.toList().value(0))
            ++depth;
        EXPECT_EQ(depth, platform::PropertyList::kMaxDepth - 2);
    }
}

// Texts, numbers and dates shared by many values, as writers store them, still read; and a
// long list reads in one pass (the library's indexed access walks from the start each time).
TEST(HostileStores, SharedValuesAndLongListsRead)
{
    // The root holds a dictionary, an array and "v". The dictionary maps "k" and "v" to "v", and
    // the array holds "v" twice, so object 4 is referred to six times, both as key and as value.
    const QByteArray sharedLeaves = binaryList({QByteArray(1, char(0xA3)) + ref(1) + ref(2) + ref(4),
                                                QByteArray(1, char(0xD2)) + ref(3) + ref(4) + ref(4) + ref(4),
                                                QByteArray(1, char(0xA2)) + ref(4) + ref(4), ascii("k"), ascii("v")});
    const auto value = platform::PropertyList::fromData(sharedLeaves);
    ASSERT_TRUE(value.has_value());
    const QVariantList inner {QStringLiteral("v"), QStringLiteral("v")};
    EXPECT_EQ(value->toList(),
              (QVariantList {
                  QVariantMap {{QStringLiteral("k"), QStringLiteral("v")}, {QStringLiteral("v"), QStringLiteral("v")}},
                  inner, QStringLiteral("v")}));

    QVariantList records;
    // 100,000 records written in both formats; the last "n" of 99999 shows that none were dropped
    // or reordered.
    for (int i = 0; i < 100000; ++i)
        records.append(QVariantMap {{QStringLiteral("keyword"), QStringLiteral("搜索")}, {QStringLiteral("n"), i}});
    const QString path = FileManager::cachesPath(QStringLiteral("long.plist"));
    for (auto format : {platform::PropertyList::Format::Binary, platform::PropertyList::Format::Xml}) {
        ASSERT_TRUE(platform::PropertyList::write(path, records, format));
        const auto back = platform::PropertyList::readList(path);
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(back->size(), records.size());
        EXPECT_EQ(back->last().toMap().value(QStringLiteral("n")).toInt(), 99999);
    }
}

// The settings of one getUid answer reach the file in one replacement.
TEST(HostileStores, OneAnswerIsOneReplacement)
{
    const QString path = platform::UserDefaults::standard().filePath();
    // The file already holds isWiFi before the answer arrives; the final check shows that the
    // replacement kept it.
    platform::UserDefaults::standard().setObject(QStringLiteral("isWiFi"), QStringLiteral("1"));
    // Non-blocking, so read returns -1 once the queued events run out, and the loop below ends.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Watches the folder for files moved into it, which is how a replacement reaches its name.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(QFileInfo(path).absolutePath()).constData(), IN_MOVED_TO), 0);
    AppSettings::storeStartupSettings(QJsonObject {{QStringLiteral("Uid"), QStringLiteral("U9")},
                                                   {QStringLiteral("ShareUrl"), QStringLiteral("s")},
                                                   {QStringLiteral("IOSDownLoad"), QStringLiteral("1")}});
    int replacements = 0;
    // Aligned so that the buffer can be read as inotify_event records.
    alignas(inotify_event) char buffer[8192];
    for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            // Counts only events naming the settings file; moves of other files into the folder
            // are ignored.
            if (event->len && QFile::decodeName(event->name) == QFileInfo(path).fileName())
                ++replacements;
            // Each record is the fixed header followed by len bytes of name, padding included, so
            // this steps to the next record.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(AppSettings::text(SettingsKey::uid), OptionalText(QStringLiteral("U9")));
    EXPECT_EQ(AppSettings::text(SettingsKey::isWiFi), OptionalText(QStringLiteral("1")));
}

// A replacement left by a killed process goes at the next write; one still being written by
// a live process (this one) stays.
TEST(HostileStores, LeftoverReplacementsAreRemoved)
{
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForFinished());
    // When processId gives no positive number, 999999 is used as the ended process's id.
    const qint64 deadPid = ended.processId() > 0 ? ended.processId() : 999999;
    const QString path = FileManager::cachesPath(QStringLiteral("Share.plist"));
    // A leftover of Share.plist named after the ended process; the next write of Share.plist
    // removes it.
    const QString dead = path + QStringLiteral(".tmp-%1-0123456789abcdef").arg(deadPid);
    // Named after this running process, so the write must leave it.
    const QString live = path + QStringLiteral(".tmp-%1-feedfeedfeedfeed").arg(::getpid());
    // A leftover of a different file, which writing Share.plist leaves alone even though its
    // process has ended.
    const QString other = FileManager::cachesPath(QStringLiteral("other.plist.tmp-%1-00").arg(deadPid));
    for (const QString &leftover : {dead, live, other})
        writeRaw(leftover, "partial");
    ASSERT_TRUE(platform::PropertyList::write(path, QVariantList {QStringLiteral("a")}));
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(other));
    // The three files are Share.plist, live and other.
    EXPECT_EQ(QDir(FileManager::cachesDirectory()).entryList(QDir::Files).size(), 3);
}

TEST(HostileStores, CachePathsStayInTheCachesFolder)
{
    // Empty and dot-only names, separators of either kind, an absolute path, an embedded NUL and a
    // trailing "..": each is refused in every position below.
    const QString refused[] = {QString(),
                               QStringLiteral("."),
                               QStringLiteral(".."),
                               QStringLiteral("a/b"),
                               QStringLiteral("1001/../../x"),
                               QStringLiteral("..\\x"),
                               QStringLiteral("/etc/passwd"),
                               QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                               QStringLiteral("x..")};
    for (const QString &name : refused) {
        EXPECT_TRUE(platform::Container::pathInCaches(name).isEmpty()) << name.toStdString();
        EXPECT_TRUE(FileManager::cachesPath(name).isEmpty()) << name.toStdString();
        EXPECT_TRUE(platform::Container::pathInCaches(QStringLiteral("DownLoad"), name).isEmpty())
            << name.toStdString();
        EXPECT_TRUE(platform::Container::pathInCaches(name, QStringLiteral("1.mp4")).isEmpty()) << name.toStdString();
    }
    const QString caches = platform::Container::cachesDirectory();
    // Accepted names join the caches folder with one slash; non-ASCII names and inner dots pass.
    EXPECT_EQ(FileManager::cachesPath(QStringLiteral("historyMovie.plist")),
              caches + QStringLiteral("/historyMovie.plist"));
    EXPECT_EQ(platform::Container::pathInCaches(QStringLiteral("图片.v1.png")),
              caches + QStringLiteral("/图片.v1.png"));
    EXPECT_EQ(platform::Container::pathInCaches(QStringLiteral("DownLoad"), QStringLiteral("1001.mp4")),
              caches + QStringLiteral("/DownLoad/1001.mp4"));

    // A delete through a refused name touches nothing.
    const QString outside = QDir(platform::Container::root()).filePath(QStringLiteral("x"));
    writeRaw(outside, "keep");
    // The refused name gives an empty path, so the delete reaches no file.
    FileManager::deleteFile(FileManager::cachesPath(QStringLiteral("1001/../../x")));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST(HostileStores, DownloadSizesSaturateAndGroupInOnePass)
{
    const qint64 max = std::numeric_limits<qint64>::max();
    const auto sized = [](const QVariant &size) { return QVariantMap {{QStringLiteral("TotalFileSize"), size}}; };
    // (max - 5) + 10 stops at max instead of wrapping around.
    EXPECT_EQ(FileManager::readFilesSizeByMovieIdInArray({sized(max - 5), sized(10)}), max);
    // max + max stops at max, and -3 then gives max - 3. The sum is clamped at each step, not once
    // at the end.
    EXPECT_EQ(FileManager::readFilesSizeByMovieIdInArray({sized(max), sized(max), sized(-3)}), max - 3);
    // -max + -max stops at the lowest qint64.
    EXPECT_EQ(FileManager::readFilesSizeByMovieIdInArray({sized(-max), sized(-max)}),
              std::numeric_limits<qint64>::min());
    // A record without a size adds nothing, and the text "6" counts as 6, giving 4 + 6 = 10.
    EXPECT_EQ(FileManager::readFilesSizeByMovieIdInArray({sized(4), QVariantMap(), sized(QStringLiteral("6"))}), 10);

    // Titles A, 1 (number), B, "1" (text), A, 1.0, none, none: equal ids group as variants do.
    const auto rec = [](int id, const QVariant &movieId) {
        // The movieId key is left out when no id is given.
        QVariantMap map {{QStringLiteral("Id"), id}};
        if (movieId.isValid())
            map.insert(QStringLiteral("movieId"), movieId);
        return QVariant(map);
    };
    const QVariantList records {rec(1, QStringLiteral("A")), rec(2, qint64(1)),           rec(3, QStringLiteral("B")),
                                rec(4, QStringLiteral("1")), rec(5, QStringLiteral("A")), rec(6, 1.0),
                                rec(7, QVariant()),          rec(8, QVariant())};
    const QString path = FileManager::cachesPath(QStringLiteral("locationMovie.plist"));
    ASSERT_TRUE(platform::PropertyList::write(path, records));
    const QVariantList groups = FileManager::readLoadPlistFile(path);
    std::vector<std::vector<qint64>> ids;
    for (const QVariant &group : groups) {
        ids.emplace_back();
        for (const QVariant &member : group.toList())
            ids.back().push_back(member.toMap().value(QStringLiteral("Id")).toLongLong());
    }
    // Groups follow the order of first appearance: "A" takes 1 and 5, the number 1 and 1.0 share a
    // group, the text "1" stands apart from them, and each record without a movieId is a group of
    // its own.
    EXPECT_EQ(ids, (std::vector<std::vector<qint64>> {{1, 5}, {2, 6}, {3}, {4}, {7}, {8}}));
}

} // namespace
