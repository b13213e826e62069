#include "shell/Adapter.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace {
constexpr double kDesignedHeight = 667.0;
constexpr double kSmallScreenRatio = 0.8515742421150208; // 568 / 667
} // namespace

QSizeF Adapter::screenSize()
{
    if (auto *app = platform::Application::shared()) {
        if (auto *window = app->keyWindow())
            return QSizeF(window->size());
    }
    return QSizeF(platform::Window::PortraitWidth, platform::Window::PortraitHeight);
}

double Adapter::ratioForScreenSize(const QSizeF &bounds)
{
    const double longer = std::max(bounds.width(), bounds.height());
    if (longer < 568.0)
        return kSmallScreenRatio;
    return longer / kDesignedHeight;
}

double Adapter::ratio()
{
    return ratioForScreenSize(screenSize());
}

double Adapter::valueWithValue(double value)
{
    return value * ratio();
}

QRectF Adapter::frameFromSizeOfIphone6(const QRectF &frame)
{
    return QRectF(valueWithValue(frame.x()), valueWithValue(frame.y()), valueWithValue(frame.width()),
                  valueWithValue(frame.height()));
}

QPointF Adapter::pointFromSizeIphone6(const QPointF &point)
{
    return QPointF(valueWithValue(point.x()), valueWithValue(point.y()));
}
