#include "resources/Images.h"

#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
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

namespace resources {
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

QByteArray svgData(const QString &name)
{
    const QString path = pathOf(name);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QPixmap render(QSvgRenderer &renderer, const QSize &size, qreal dpr)
{
    if (!renderer.isValid() || size.isEmpty())
        return {};
    const QSize pixels(int(std::ceil(size.width() * dpr - 1e-6)), int(std::ceil(size.height() * dpr - 1e-6)));
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// Renders the drawing into whatever rectangle the icon is asked for, keeping
// the drawing's aspect ratio and centring it.
class SvgIconEngine final : public QIconEngine
{
public:
    SvgIconEngine(QString name, QByteArray data)
        : m_name(std::move(name))
        , m_data(std::move(data))
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pm = fitted(rect.size(), dpr, mode);
        if (pm.isNull())
            return;
        const QSizeF logical = QSizeF(pm.size()) / pm.devicePixelRatio();
        const QPointF origin(rect.x() + (rect.width() - logical.width()) / 2.0,
                             rect.y() + (rect.height() - logical.height()) / 2.0);
        painter->drawPixmap(QRectF(origin, logical), pm, QRectF(pm.rect()));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override { return fitted(size, 1.0, mode); }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        // Before 6.8 QIcon asks in device pixels and sets the ratio on the result itself.
        Q_UNUSED(scale);
        return fitted(size, 1.0, mode);
#else
        return fitted(size, scale, mode);
#endif
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const QSize natural = QSvgRenderer(m_data).defaultSize();
        return natural.isEmpty() ? QSize() : natural.scaled(size, Qt::KeepAspectRatio).boundedTo(size);
    }

    QString key() const override
    {
        return QStringLiteral("corvanta-svg");
    }
    QString iconName() override
    {
        return m_name;
    }
    QIconEngine *clone() const override
    {
        return new SvgIconEngine(m_name, m_data);
    }

private:
    // The drawing fitted into a box of the given logical size, centred, aspect kept.
    QPixmap fitted(const QSize &box, qreal dpr, QIcon::Mode mode) const
    {
        QSvgRenderer renderer(m_data);
        const QSize natural = renderer.defaultSize();
        if (natural.isEmpty() || box.isEmpty())
            return {};
        QPixmap pm = render(renderer, natural.scaled(box, Qt::KeepAspectRatio), dpr);
        if (mode == QIcon::Disabled && !pm.isNull()) {
            QPainter p(&pm);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.fillRect(pm.rect(), QColor(0, 0, 0, 110));
        }
        return pm;
    }

    QString m_name;
    QByteArray m_data;
};

} // namespace

QPixmap image(const QString &name, qreal devicePixelRatio)
{
    if (!(devicePixelRatio > 0.0))
        devicePixelRatio = 1.0;
    const QString key = QStringLiteral("corvanta-image:%1@%2").arg(name).arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QByteArray data = svgData(name);
    if (data.isEmpty())
        return {};
    // Parsed once: the drawing's own size and its rendering come from the same renderer.
    QSvgRenderer renderer(data);
    const QPixmap pm = render(renderer, renderer.defaultSize(), devicePixelRatio);
    if (!pm.isNull())
        QPixmapCache::insert(key, pm);
    return pm;
}

QIcon icon(const QString &name)
{
    QByteArray data = svgData(name);
    if (data.isEmpty())
        return {};
    return QIcon(new SvgIconEngine(name, std::move(data)));
}

QSize naturalSize(const QString &name)
{
    const QByteArray data = svgData(name);
    if (data.isEmpty())
        return {};
    return QSvgRenderer(data).defaultSize();
}

bool exists(const QString &name)
{
    return !pathOf(name).isEmpty();
}

QStringList allNames()
{
    initBundle();
    QStringList names = QDir(kFolder).entryList(QDir::Files, QDir::Name);
    names.sort();
    return names;
}

QIcon applicationIcon()
{
    return icon(QStringLiteral("AppIcon"));
}

} // namespace resources
