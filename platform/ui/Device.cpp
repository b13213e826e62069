/*
 * Provides the process-wide Device and SystemVolume singletons. Their setters filter or clamp the
 * value they are given, store it, and emit a change signal that listeners follow.
 */
#include "platform/ui/Device.h"

#include "platform/foundation/DeviceIdentity.h"

#include <algorithm>

namespace platform {

Device::Device() = default;

Device *Device::current()
{
    static Device *device = new Device;
    return device;
}

void Device::setOrientation(InterfaceOrientation orientation)
{
    if (orientation == InterfaceOrientation::Unknown)
        return;
    // Told even when unchanged: the window may now be able to follow.
    m_orientation = orientation;
    emit orientationChanged(orientation);
}

void Device::setBrightness(qreal value)
{
    value = std::clamp(value, 0.0, 1.0);
    // Adding 1 to both sides keeps qFuzzyCompare usable near 0, where it would otherwise compare
    // almost nothing as equal. For example, setting 0.3 twice emits once, and -0.2 is clamped to
    // 0, so it emits nothing when the value is already 0.
    if (qFuzzyCompare(value + 1, m_brightness + 1))
        return;
    m_brightness = value;
    emit brightnessChanged(value);
}

QString Device::identifierForVendor() const
{
    return DeviceIdentity::vendorIdentifier();
}

SystemVolume *SystemVolume::shared()
{
    static SystemVolume *volume = new SystemVolume;
    return volume;
}

void SystemVolume::setVolume(qreal value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (qFuzzyCompare(value + 1, m_volume + 1))
        return;
    m_volume = value;
    emit volumeChanged(value);
}

} // namespace platform
