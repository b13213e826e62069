#pragma once

#include "components/http/HttpTransport.h"

#include <QStringList>

#include <functional>
#include <memory>

class QObject;

namespace components {

// The network module (corvanta-network.so), loaded once per process: on a worker thread when
// the first request asks for it, so that loading Qt Network never holds up the thread that
// asks, or on the calling thread by a blocking fetch on a background thread.
class NetworkModule
{
public:
    // Where loading work runs; by default the global thread pool. Tests may hold the work back.
    using WorkQueue = std::function<void(std::function<void()> work)>;

    // The first of `candidates` that loads is the module; none means defaultCandidates().
    explicit NetworkModule(QStringList candidates, WorkQueue queue = {});
    ~NetworkModule();
    NetworkModule(const NetworkModule &) = delete;
    NetworkModule &operator=(const NetworkModule &) = delete;

    // The application's: next to the executable, else the build's copy.
    static NetworkModule &shared();
    static QStringList defaultCandidates();

    // The module's transport maker once it is loaded; null while it loads and when it could not
    // be loaded (failed()). Never waits.
    MakeHttpTransport maker() const;
    bool failed() const;

    // Begins loading the module on the work queue, unless a load has begun or the module is held
    // (see hold()), and calls `settled` on the thread of `receiver` (and never from inside this
    // call) once the module is loaded or could not be. Nothing is called after `receiver` is
    // destroyed or forgets it.
    void whenSettled(QObject *receiver, std::function<void()> settled);
    void forget(QObject *receiver);

    // Loads the module on the calling thread when no load has begun, else waits for the one under
    // way. For background threads.
    MakeHttpTransport loadNow();

    // While held, a request for the module waits and its load does not begin; release() begins
    // the load that was asked for in the meantime. The application holds the module while it
    // draws its first frame, which the load would otherwise compete with for the processor.
    void hold();
    void release();
    bool isHeld() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace components
