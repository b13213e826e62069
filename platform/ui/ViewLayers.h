#pragma once

// Inside the platform only: the helper widgets of View (border above subviews, anti-aliased
// rounded clipping, drawing outside the bounds). See ViewLayers.cpp.

#include <QRegion>

class QPainter;

namespace platform {

class View;

class ViewLayers
{
public:
    // Brings the view's layers in line with its border, corners, clipping, frame and place.
    static void sync(View *view);
    // The same, after the event being handled (Qt may be walking the widget lists now):
    // layers that exist follow the view's frame at once.
    static void schedule(View *view);
    // The view painted `region` (in its own coordinates): its layers repaint what depends on it.
    static void painted(View *view, const QRegion &region);
    // A subview was added: the border stays on top.
    static void childAdded(View *view);
    static void destroy(View *view);
    static void drawContent(View *view, QPainter &painter);

private:
    static void syncBorder(View *view);
    static void syncCorners(View *view);
    static void syncOverflow(View *view);
};

} // namespace platform
