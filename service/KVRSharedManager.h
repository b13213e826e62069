#pragma once

#include "service/ReplyValue.h"

#include <QtGlobal>

// The network as the application last heard it from the reachability monitor. The values are
// the ones stored and handed to the screens.
enum KVRNetworkStatus : int {
    KVRNetworkUnknown = 0, // before the first reachability report
    KVRNetworkNone = 1,
    KVRNetworkCellular = 2,
    KVRNetworkWiFi = 3,
};

// The process-wide holder of the user id that the service assigned and of the network
// status. Used on the main thread only.
class KVRSharedManager
{
public:
    static KVRSharedManager *startManger();

    const OptionalText &Uid() const { return m_Uid; }
    void setUid(OptionalText uid) { m_Uid = std::move(uid); }

    KVRNetworkStatus NetworkStatus() const { return m_NetworkStatus; }
    void setNetworkStatus(KVRNetworkStatus status) { m_NetworkStatus = status; }

private:
    KVRSharedManager() = default;

    OptionalText m_Uid;
    KVRNetworkStatus m_NetworkStatus = KVRNetworkUnknown;
};
