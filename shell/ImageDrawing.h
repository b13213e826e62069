#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QSizeF>
#include <QString>

// An image that stretches only between its caps: the columns left of leftCap and right of
// it, and the rows above topCap and below it, keep their size.
struct ResizableImage
{
    QPixmap image;
    int leftCap = 0;
    int topCap = 0;
    // The image drawn at the given size.
    QPixmap drawn(const QSize &size) const;
};

class ImageDrawing
{
public:
    static QPixmap imageWithColor(const QColor &color, const QSizeF &size);
    static ResizableImage resizedImageWithName(const QString &name);
    static ResizableImage resizedImageWithName(const QString &name, double left, double top);
    static QPixmap imageScaledToSize(const QPixmap &image, const QSize &size);
};
