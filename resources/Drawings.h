#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QSvgRenderer;

// The bundle's vector drawings, by the names the screens use, and how one is drawn. Everything
// here may be called from any thread and needs no GUI thread: images, unlike pixmaps, may be
// drawn anywhere. Screens use Images.h.
namespace resources::drawings {

bool exists(const QString &name);
// The drawing's source; empty for an unknown name.
QByteArray source(const QString &name);
// Every name in the bundle, sorted.
QStringList names();
// The drawing rendered into `size` points at the device pixel ratio (the image carries it);
// a null image for an invalid drawing or an empty size.
QImage render(QSvgRenderer &renderer, const QSize &size, qreal devicePixelRatio);
// The drawing at its natural size.
QImage renderNatural(const QByteArray &source, qreal devicePixelRatio);

// The file the build writes every drawing into, drawn at a ratio of 1 (see rasterize/), and
// how it is read. An index of entries, then the pixels of each entry in premultiplied ARGB32
// with four bytes a pixel and no padding; numbers in the machine's own byte order.
namespace rasters {
inline constexpr char kMagic[8] = {'C', 'V', 'R', 'A', 'S', 'T', '1', '\0'};
struct Header
{
    char magic[8];
    quint32 count;
    quint32 reserved;
};
struct Entry
{
    quint32 nameOffset; // UTF-8, from the start of the file
    quint32 nameLength;
    quint32 width;
    quint32 height;
    quint32 pixelOffset; // from the start of the file
};
} // namespace rasters

} // namespace resources::drawings
