#pragma once

namespace platform {

// The application's bundle identifier. It names the user-defaults file and is the
// `Package` value that the service client sends.
inline constexpr const char *kBundleIdentifier = "com.velto.zorplex-ios";

} // namespace platform
