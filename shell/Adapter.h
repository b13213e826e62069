#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Scales lengths laid out for a screen 667 points tall to the screen at hand.
class Adapter
{
public:
    // The longer side of the main screen divided by 667; screens shorter than 568 points
    // take the ratio of 568 instead.
    static double ratio();
    // The same rule for given screen bounds.
    static double ratioForScreenSize(const QSizeF &bounds);

    static double valueWithValue(double value);
    static QRectF frameFromSizeOfIphone6(const QRectF &frame);
    static QPointF pointFromSizeIphone6(const QPointF &point);

    // The main screen's bounds in its current orientation.
    static QSizeF screenSize();
};
