#include "resources/Images.h"

#include "resources/Drawings.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QResource>
#include <QSvgRenderer>

#include <cstring>

namespace resources {
namespace {

// The build's rasters (every drawing drawn at a ratio of 1), read where the bundle keeps them.
// Empty when the file is missing or not what this build writes: the drawings are drawn then.
class Rasters
{
public:
    static const Rasters &shared()
    {
        static const Rasters rasters;
        return rasters;
    }

    bool contains(const QString &name) const { return m_entries.contains(name); }

    // A copy of the drawing's pixels; a null image when there is none.
    QImage image(const QString &name) const
    {
        const auto found = m_entries.constFind(name);
        if (found == m_entries.cend())
            return {};
        const drawings::rasters::Entry &entry = *found;
        QImage image(int(entry.width), int(entry.height), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        const uchar *pixels = m_data + entry.pixelOffset;
        const qsizetype row = qsizetype(entry.width) * 4;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), pixels + y * row, size_t(row));
        return image;
    }

private:
    Rasters()
    {
        namespace rasters = drawings::rasters;
        m_file.setFileName(QStringLiteral(":/corvanta/rasters/images-1x.bin"));
        if (!m_file.isValid() || m_file.compressionAlgorithm() != QResource::NoCompression)
            return;
        const uchar *data = m_file.data();
        const quint64 size = quint64(m_file.size());
        rasters::Header header;
        if (!data || size < sizeof header)
            return;
        std::memcpy(&header, data, sizeof header);
        if (std::memcmp(header.magic, rasters::kMagic, sizeof header.magic) != 0
            || header.count > (size - sizeof header) / sizeof(rasters::Entry))
            return;
        QHash<QString, rasters::Entry> entries;
        for (quint32 i = 0; i < header.count; ++i) {
            rasters::Entry entry;
            std::memcpy(&entry, data + sizeof header + i * sizeof entry, sizeof entry);
            const quint64 pixels = quint64(entry.width) * entry.height * 4;
            if (quint64(entry.nameOffset) + entry.nameLength > size || quint64(entry.pixelOffset) + pixels > size
                || entry.width == 0 || entry.height == 0 || entry.width > 4096 || entry.height > 4096)
                return;
            entries.insert(QString::fromUtf8(reinterpret_cast<const char *>(data + entry.nameOffset),
                                             qsizetype(entry.nameLength)),
                           entry);
        }
        m_data = data;
        m_entries = std::move(entries);
    }

    QResource m_file;
    const uchar *m_data = nullptr;
    QHash<QString, drawings::rasters::Entry> m_entries;
};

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
        QPixmap pm = QPixmap::fromImage(drawings::render(renderer, natural.scaled(box, Qt::KeepAspectRatio), dpr),
                                        Qt::NoFormatConversion);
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
    // At a ratio of 1 the build has drawn it already.
    QImage drawn = devicePixelRatio == 1.0 ? Rasters::shared().image(name) : QImage();
    if (drawn.isNull()) {
        const QByteArray data = drawings::source(name);
        if (data.isEmpty())
            return {};
        drawn = drawings::renderNatural(data, devicePixelRatio);
    }
    const QPixmap pm = QPixmap::fromImage(std::move(drawn), Qt::NoFormatConversion);
    if (!pm.isNull())
        QPixmapCache::insert(key, pm);
    return pm;
}

QIcon icon(const QString &name)
{
    QByteArray data = drawings::source(name);
    if (data.isEmpty())
        return {};
    return QIcon(new SvgIconEngine(name, std::move(data)));
}

QSize naturalSize(const QString &name)
{
    const QByteArray data = drawings::source(name);
    if (data.isEmpty())
        return {};
    return QSvgRenderer(data).defaultSize();
}

bool exists(const QString &name)
{
    return drawings::exists(name);
}

bool isDrawnAhead(const QString &name)
{
    return Rasters::shared().contains(name);
}

QStringList allNames()
{
    return drawings::names();
}

QIcon applicationIcon()
{
    return icon(QStringLiteral("AppIcon"));
}

} // namespace resources
