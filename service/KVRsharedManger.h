#pragma once

#include "service/ReplyValue.h"

#include <QtGlobal>

// The process-wide holder of the user id that the service assigned and of the network
// status (0 before the first reachability report, 1 none, 2 cellular, 3 Wi-Fi). Used on
// the main thread only.
class KVRsharedManger
{
public:
    static KVRsharedManger *startManger();

    const OptionalText &Uid() const { return m_Uid; }
    void setUid(OptionalText uid) { m_Uid = std::move(uid); }

    qint64 NetworkStatus() const { return m_NetworkStatus; }
    void setNetworkStatus(qint64 status) { m_NetworkStatus = status; }

private:
    KVRsharedManger() = default;

    OptionalText m_Uid;
    qint64 m_NetworkStatus = 0;
};
