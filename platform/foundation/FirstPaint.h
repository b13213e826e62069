#pragma once

#include <QObject>

#include <functional>

namespace platform {

// Calls `ready` once, when the events pending at the first paint anywhere in the application
// have been handled (the first frame is finished), or after `fallbackMs` when nothing paints
// (a negative fallback waits for the paint alone). Nothing is called once `context` has gone.
// Meant for work that must neither delay the first frame nor wait long after it.
void afterFirstPaint(QObject *context, std::function<void()> ready, int fallbackMs = -1);

} // namespace platform
