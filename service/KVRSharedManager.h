#pragma once

#include "service/ReplyValue.h"

#include <QPointer>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// The network as the application last heard it from the reachability monitor. The values are
// the ones stored and handed to the screens.
enum AppNetworkStatus : int {
    NetworkUnknown = 0, // before the first reachability report
    NetworkNone = 1,
    NetworkCellular = 2,
    NetworkWiFi = 3,
};

// The process-wide holder of the user id that the service assigned and of the network
// status. Used on the main thread only.
class KVRSharedManager
{
public:
    // One request for the id in flight (getUid sent), held by whoever sent it until it has
    // been answered (and its id stored) or has failed.
    class UidTicket
    {
    public:
        ~UidTicket();
        UidTicket(const UidTicket &) = delete;
        UidTicket &operator=(const UidTicket &) = delete;

    private:
        friend class KVRSharedManager;
        UidTicket() = default;
    };

    static KVRSharedManager *startManger();

    const OptionalText &Uid() const { return m_Uid; }
    void setUid(OptionalText uid) { m_Uid = std::move(uid); }

    // A request for the id goes out now: the requests that need the id wait until every ticket
    // given out has gone.
    std::unique_ptr<UidTicket> askingForUid();
    bool isAskingForUid() const { return m_uidRequests > 0; }
    // Runs `then` once there is an id to send: at once when one is known (stored from an
    // earlier start) or none is being asked for, else from the event loop after the last
    // request for it has ended, answered or not. Nothing runs once `context` has gone.
    void whenUidSettled(QObject *context, std::function<void()> then);

    AppNetworkStatus NetworkStatus() const { return m_NetworkStatus; }
    void setNetworkStatus(AppNetworkStatus status) { m_NetworkStatus = status; }

private:
    KVRSharedManager() = default;

    struct UidWaiter
    {
        QPointer<QObject> context;
        std::function<void()> then;
    };
    void uidRequestEnded();

    OptionalText m_Uid;
    AppNetworkStatus m_NetworkStatus = NetworkUnknown;
    int m_uidRequests = 0;
    std::vector<UidWaiter> m_uidWaiters;
};
