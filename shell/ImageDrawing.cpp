#include "shell/ImageDrawing.h"

#include "resources/Images.h"

#include <QPainter>

#include <cmath>

QPixmap ImageDrawing::imageWithColor(const QColor &color, const QSizeF &size)
{
    const QSize pixels(qMax(1, int(std::ceil(size.width()))), qMax(1, int(std::ceil(size.height()))));
    QPixmap image(pixels);
    image.fill(color);
    return image;
}

ResizableImage ImageDrawing::resizedImageWithName(const QString &name)
{
    return resizedImageWithName(name, 0.5, 0.5);
}

ResizableImage ImageDrawing::resizedImageWithName(const QString &name, double left, double top)
{
    ResizableImage result;
    result.image = resources::image(name);
    result.leftCap = int(result.image.width() * left);
    result.topCap = int(result.image.height() * top);
    return result;
}

QPixmap ImageDrawing::imageScaledToSize(const QPixmap &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return QPixmap();
    QPixmap scaled(size);
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(QPoint(0, 0), size), image);
    return scaled;
}

QPixmap ResizableImage::drawn(const QSize &size) const
{
    if (image.isNull() || size.isEmpty())
        return QPixmap();
    const int w = image.width();
    const int h = image.height();
    // The cap column and row (one pixel each) are the parts that stretch.
    const int cx = qBound(0, leftCap, w - 1);
    const int cy = qBound(0, topCap, h - 1);
    const int right = w - cx - 1;
    const int bottom = h - cy - 1;
    const int midW = qMax(0, size.width() - cx - right);
    const int midH = qMax(0, size.height() - cy - bottom);
    QPixmap out(size);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    const int xs[] = {0, cx, cx + 1};
    const int ws[] = {cx, 1, right};
    const int dxs[] = {0, cx, cx + midW};
    const int dws[] = {cx, midW, right};
    const int ys[] = {0, cy, cy + 1};
    const int hs[] = {cy, 1, bottom};
    const int dys[] = {0, cy, cy + midH};
    const int dhs[] = {cy, midH, bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (ws[col] <= 0 || hs[row] <= 0 || dws[col] <= 0 || dhs[row] <= 0)
                continue;
            painter.drawPixmap(QRect(dxs[col], dys[row], dws[col], dhs[row]), image,
                               QRect(xs[col], ys[row], ws[col], hs[row]));
        }
    }
    return out;
}
