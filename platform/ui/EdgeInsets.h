#pragma once

#include <QRectF>

namespace platform {

struct EdgeInsets
{
    qreal top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets &) const = default;
    // The rectangle shrunk by the insets (negative insets grow it).
    QRectF apply(const QRectF &r) const
    {
        return QRectF(r.x() + left, r.y() + top, r.width() - left - right, r.height() - top - bottom);
    }
};

} // namespace platform
