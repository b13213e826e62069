#pragma once

class QWidget;

namespace platform {

// Where window-wide pop-ups go: the key window's overlay layer when the application has a key
// window, else the active top-level window, else the first visible top-level widget.
QWidget *overlayHost();

} // namespace platform
