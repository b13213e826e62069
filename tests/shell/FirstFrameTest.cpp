// What the application's first frame costs: neither the web engine nor libmpv is in the process
// when the window is first drawn (each is loaded as a module when it is first needed), and the
// executable does not need Qt Network (its module is loaded by the first request).

#include "tests/shell/ShellFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <cstring>
#include <elf.h>

namespace {

// The libraries of the process whose file name starts with one of `names`.
QStringList mappedLibraries(const QStringList &names)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line.mid(line.indexOf('/')));
        const QString file = path.section(QLatin1Char('/'), -1);
        for (const QString &name : names)
            if (file.startsWith(name) && !found.contains(name))
                found << name;
    }
    return found;
}

const QStringList kDeferred {QStringLiteral("libQt6WebEngineCore.so"), QStringLiteral("libQt6WebEngineWidgets.so"),
                             QStringLiteral("libmpv.so")};

// Notes the libraries loaded when the first widget of a shown window paints.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!painted && event->type() == QEvent::Paint && widget && widget->window()->isVisible()) {
            painted = true;
            loaded = mappedLibraries(kDeferred);
        }
        return false;
    }
    bool painted = false;
    QStringList loaded;
};

// The libraries an ELF executable names as needed (DT_NEEDED); empty when it cannot be read as
// a 64-bit little-endian ELF file.
QStringList neededLibraries(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray image = file.readAll();
    const auto fits = [&](quint64 offset, quint64 size) {
        return offset <= quint64(image.size()) && size <= quint64(image.size()) - offset;
    };
    Elf64_Ehdr header {};
    if (!fits(0, sizeof header))
        return {};
    std::memcpy(&header, image.constData(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr))
        return {};
    const auto section = [&](quint64 index) {
        Elf64_Shdr entry {};
        const quint64 at = header.e_shoff + index * sizeof entry;
        if (index < header.e_shnum && fits(at, sizeof entry))
            std::memcpy(&entry, image.constData() + at, sizeof entry);
        return entry;
    };
    QStringList needed;
    for (quint64 i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr dynamic = section(i);
        if (dynamic.sh_type != SHT_DYNAMIC || !fits(dynamic.sh_offset, dynamic.sh_size))
            continue;
        const Elf64_Shdr strings = section(dynamic.sh_link);
        if (strings.sh_type != SHT_STRTAB || !fits(strings.sh_offset, strings.sh_size))
            return {};
        const char *text = image.constData() + strings.sh_offset;
        for (quint64 at = 0; at + sizeof(Elf64_Dyn) <= dynamic.sh_size; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry {};
            std::memcpy(&entry, image.constData() + dynamic.sh_offset + at, sizeof entry);
            if (entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < strings.sh_size)
                needed << QString::fromLatin1(text + entry.d_un.d_val,
                                              qsizetype(qstrnlen(text + entry.d_un.d_val,
                                                                 uint(strings.sh_size - entry.d_un.d_val))));
        }
    }
    return needed;
}

} // namespace

// The test binaries link Qt Network themselves, so the executable is read rather than the process.
TEST(FirstFrame, TheApplicationDoesNotNeedQtNetwork)
{
    const QStringList needed = neededLibraries(QStringLiteral(CORVANTA_APP_PATH));
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Core.so.6"))) << needed.join(QLatin1Char(' ')).toStdString();
    const QStringList deferred {QStringLiteral("libQt6Network"), QStringLiteral("libgssapi_krb5"),
                                QStringLiteral("libkrb5"),       QStringLiteral("libk5crypto"),
                                QStringLiteral("libproxy"),      QStringLiteral("libresolv")};
    for (const QString &library : needed)
        for (const QString &name : deferred)
            EXPECT_FALSE(library.startsWith(name + QLatin1Char('.'))) << library.toStdString();
}

TEST_F(ShellFixture, TheFirstFrameComesWithoutTheWebEngineOrLibmpv)
{
    // Another test of this process may have shown a page or played a title already. (Without
    // the modules, the libraries in the process are linked to it, as they are to the application.)
    const QStringList modules
        = mappedLibraries({QStringLiteral("corvanta-web-view.so"), QStringLiteral("corvanta-mpv-player.so")});
    if (!modules.isEmpty())
        GTEST_SKIP() << "loaded by an earlier test: " << modules.join(QLatin1Char(' ')).toStdString();
    FirstPaint watcher;
    qApp->installEventFilter(&watcher);
    launch();
    QElapsedTimer timer;
    timer.start();
    while (!watcher.painted && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        clock->advance(0);
    }
    qApp->removeEventFilter(&watcher);
    ASSERT_TRUE(watcher.painted);
    EXPECT_TRUE(watcher.loaded.isEmpty()) << watcher.loaded.join(QLatin1Char(' ')).toStdString();
}
