#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// The application's own images, looked up by the names the screens use
// ("推荐-选中效果", "全屏播放-播放", "其他.png", ...). Every image is a vector
// drawing shown at its natural size in points: at a device pixel ratio of 1 the
// build has drawn it already, at other ratios it is drawn on demand. Pixmaps and
// icons belong to the GUI thread; exists(), naturalSize() and allNames() may be
// called from any thread.
namespace resources {

// The image rendered at its natural point size for the given device pixel ratio
// (the pixmap carries that ratio). An empty pixmap for an unknown name.
QPixmap image(const QString &name, qreal devicePixelRatio = 1.0);

// An icon that renders the image crisply at any requested size; a null icon for
// an unknown name.
QIcon icon(const QString &name);

// The natural size in points; an invalid size for an unknown name.
QSize naturalSize(const QString &name);

bool exists(const QString &name);

// Whether the build drew the image ahead at a ratio of 1: image() at that ratio then takes those
// pixels instead of drawing the vector.
bool isDrawnAhead(const QString &name);

// Every image name in the bundle, sorted.
QStringList allNames();

// The application's own icon (window and desktop icon).
QIcon applicationIcon();

} // namespace resources
