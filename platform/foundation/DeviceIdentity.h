#pragma once

#include <QString>

namespace platform {

// The device's identifier for this application's vendor: 36 upper-case characters in
// 8-4-4-4-12 groups, stable for this machine and vendor. It is derived from the
// machine's identity (/etc/machine-id) and the vendor name; where the machine has none,
// one is generated once and kept in the container.
class DeviceIdentity
{
public:
    static QString vendorIdentifier();
    // The vendor part of the bundle identifier ("com.velto").
    static QString vendorName();
};

} // namespace platform
