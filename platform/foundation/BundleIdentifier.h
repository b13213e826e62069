#pragma once

namespace platform {

// The application's bundle identifier: the running application names itself with it, and the
// service's information pages are asked for with it.
inline constexpr const char *kBundleIdentifier = "com.velto.zorplex";

// The `Package` value that the service client sends with every request. It is not the bundle
// identifier. It also names the user-defaults file, seeds the device identifier and names the
// push channel, so those stay where earlier versions put them.
inline constexpr const char *kPackage = "com.velto.zorplex-ios";

} // namespace platform
