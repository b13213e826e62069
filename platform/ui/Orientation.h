#pragma once

namespace platform {

// Values as the screens use them (landscape right is 3, its mask bit 8).
enum class InterfaceOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

using InterfaceOrientationMask = unsigned;
constexpr InterfaceOrientationMask OrientationMaskPortrait = 1u << 1;
constexpr InterfaceOrientationMask OrientationMaskPortraitUpsideDown = 1u << 2;
constexpr InterfaceOrientationMask OrientationMaskLandscapeRight = 1u << 3;
constexpr InterfaceOrientationMask OrientationMaskLandscapeLeft = 1u << 4;
constexpr InterfaceOrientationMask OrientationMaskLandscape
    = OrientationMaskLandscapeLeft | OrientationMaskLandscapeRight;
constexpr InterfaceOrientationMask OrientationMaskAll
    = OrientationMaskPortrait | OrientationMaskPortraitUpsideDown | OrientationMaskLandscape;
constexpr InterfaceOrientationMask OrientationMaskAllButUpsideDown = OrientationMaskPortrait | OrientationMaskLandscape;

constexpr InterfaceOrientationMask maskOf(InterfaceOrientation o)
{
    return o == InterfaceOrientation::Unknown ? 0u : 1u << static_cast<int>(o);
}
constexpr bool isLandscape(InterfaceOrientation o)
{
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

enum class StatusBarStyle { Default, LightContent };

// What the status bar shows of the network; unknown until someone who watches it reports.
enum class StatusBarNetwork { Unknown, None, Cellular, WiFi };

} // namespace platform
