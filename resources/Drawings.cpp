#include "resources/Drawings.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

// The resource file must be registered from outside any namespace; the
// reference also keeps the bundle's object file in a static link.
static void initBundle()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    Q_UNUSED(done);
}

namespace resources::drawings {
namespace {

// The bundle lists every image under this folder by its screen name; the file
// behind each name is given by the alias table in images.qrc.
const QString kFolder = QStringLiteral(":/corvanta/images/");

QString pathOf(const QString &name)
{
    initBundle();
    // Names are single path components; anything that could walk elsewhere in
    // the resource tree is not an image name.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    const QString path = kFolder + name;
    return QFile::exists(path) ? path : QString();
}

} // namespace

bool exists(const QString &name)
{
    return !pathOf(name).isEmpty();
}

QByteArray source(const QString &name)
{
    const QString path = pathOf(name);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList names()
{
    initBundle();
    QStringList names = QDir(kFolder).entryList(QDir::Files, QDir::Name);
    names.sort();
    return names;
}

QImage render(QSvgRenderer &renderer, const QSize &size, qreal devicePixelRatio)
{
    if (!renderer.isValid() || size.isEmpty())
        return {};
    const QSize pixels(int(std::ceil(size.width() * devicePixelRatio - 1e-6)),
                       int(std::ceil(size.height() * devicePixelRatio - 1e-6)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QImage renderNatural(const QByteArray &source, qreal devicePixelRatio)
{
    // Parsed once: the drawing's own size and its rendering come from the same renderer.
    QSvgRenderer renderer(source);
    return render(renderer, renderer.defaultSize(), devicePixelRatio);
}

} // namespace resources::drawings
