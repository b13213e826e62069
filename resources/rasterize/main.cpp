// Draws every image of the bundle at a device pixel ratio of 1 into one file, which the build
// bundles next to the drawings: screens then take the pixels instead of drawing the vectors at
// launch. The same code draws here as in the application, so the pixels are the same.
// Usage: corvanta-rasterize <output file>

#include "resources/Drawings.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvanta-rasterize <output file>\n");
        return 2;
    }
    // Draws into images only: no display is needed or wanted while building.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    namespace rasters = resources::drawings::rasters;

    struct Drawn
    {
        QByteArray name;
        QImage image;
    };
    std::vector<Drawn> drawn;
    for (const QString &name : resources::drawings::names()) {
        QImage image = resources::drawings::renderNatural(resources::drawings::source(name), 1.0);
        if (image.isNull()) {
            std::fprintf(stderr, "corvanta-rasterize: %s does not draw\n", qPrintable(name));
            return 1;
        }
        drawn.push_back({name.toUtf8(), image.convertToFormat(QImage::Format_ARGB32_Premultiplied)});
    }

    QByteArray out;
    const auto align = [&out] {
        while (out.size() % 16)
            out.append('\0');
    };
    rasters::Header header {};
    std::memcpy(header.magic, rasters::kMagic, sizeof header.magic);
    header.count = quint32(drawn.size());
    out.append(reinterpret_cast<const char *>(&header), sizeof header);
    const qsizetype indexAt = out.size();
    out.append(QByteArray(qsizetype(sizeof(rasters::Entry) * drawn.size()), '\0'));
    std::vector<rasters::Entry> entries(drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        entries[i].nameOffset = quint32(out.size());
        entries[i].nameLength = quint32(drawn[i].name.size());
        out.append(drawn[i].name);
    }
    for (size_t i = 0; i < drawn.size(); ++i) {
        align();
        const QImage &image = drawn[i].image;
        entries[i].width = quint32(image.width());
        entries[i].height = quint32(image.height());
        entries[i].pixelOffset = quint32(out.size());
        for (int y = 0; y < image.height(); ++y)
            out.append(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    }
    std::memcpy(out.data() + indexAt, entries.data(), sizeof(rasters::Entry) * entries.size());

    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "corvanta-rasterize: cannot write %s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
