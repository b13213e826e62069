#include "platform/overlays/OverlayHost.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QWidget>

namespace platform {

QWidget *overlayHost()
{
    if (Application *app = Application::shared(); app && app->keyWindow())
        return app->keyWindow()->overlayParent();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isWindow() && w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace platform
