#include "components/http/NetworkModule.h"

#include "platform/foundation/ShippedFiles.h"

#include <QFile>
#include <QLibrary>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace components {

struct NetworkModule::State
{
    enum class Phase { Idle, Loading, Loaded, Failed };

    QStringList candidates;
    WorkQueue queue;
    // Held only to read or change what follows, never while the module loads.
    mutable std::mutex lock;
    std::condition_variable phaseChanged;
    Phase phase = Phase::Idle;
    bool held = false;
    MakeHttpTransport make = nullptr;
    std::vector<std::pair<QObject *, std::function<void()>>> waiting;

    void load();
    // Hands the load to the work queue; called once, without the lock.
    void begin(const std::shared_ptr<State> &self);
};

namespace {

void post(QObject *receiver, std::function<void()> settled)
{
    QMetaObject::invokeMethod(receiver, std::move(settled), Qt::QueuedConnection);
}

} // namespace

// Runs on whichever thread loads: touches the state only under its lock.
void NetworkModule::State::load()
{
    MakeHttpTransport found = nullptr;
    QStringList failures;
    for (const QString &path : std::as_const(candidates)) {
        if (!QFile::exists(path)) {
            failures << QStringLiteral("%1: no such file").arg(path);
            continue;
        }
        // Kept loaded for the life of the process.
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load()) {
            failures << QStringLiteral("%1: %2").arg(path, library.errorString());
            continue;
        }
        found = reinterpret_cast<MakeHttpTransport>(library.resolve("corvanta_make_http_transport"));
        if (found)
            break;
        failures << QStringLiteral("%1: %2").arg(path, library.errorString());
    }
    if (!found)
        qWarning("network module could not be loaded; every request fails: %s",
                 qPrintable(failures.join(QStringLiteral("; "))));

    const std::lock_guard<std::mutex> guard(lock);
    make = found;
    phase = found ? Phase::Loaded : Phase::Failed;
    // Posted under the lock: a receiver forgets itself under it before it goes.
    for (auto &[receiver, settled] : waiting)
        post(receiver, std::move(settled));
    waiting.clear();
    phaseChanged.notify_all();
}

void NetworkModule::State::begin(const std::shared_ptr<State> &self)
{
    auto work = [self] { self->load(); };
    if (queue)
        queue(std::move(work));
    else
        QThreadPool::globalInstance()->start(std::move(work));
}

NetworkModule::NetworkModule(QStringList candidates, WorkQueue queue)
    : m_state(std::make_shared<State>())
{
    m_state->candidates = candidates.isEmpty() ? defaultCandidates() : std::move(candidates);
    m_state->queue = std::move(queue);
}

NetworkModule::~NetworkModule() = default;

NetworkModule &NetworkModule::shared()
{
    static NetworkModule module({});
    return module;
}

QStringList NetworkModule::defaultCandidates()
{
    return platform::shippedFileCandidates(QStringLiteral(CORVANTA_NETWORK_MODULE_NAME),
                                           QStringLiteral(CORVANTA_NETWORK_MODULE_FALLBACK));
}

MakeHttpTransport NetworkModule::maker() const
{
    const std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->make;
}

bool NetworkModule::failed() const
{
    const std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->phase == State::Phase::Failed;
}

void NetworkModule::whenSettled(QObject *receiver, std::function<void()> settled)
{
    std::unique_lock<std::mutex> guard(m_state->lock);
    if (m_state->phase == State::Phase::Loaded || m_state->phase == State::Phase::Failed) {
        post(receiver, std::move(settled));
        return;
    }
    m_state->waiting.emplace_back(receiver, std::move(settled));
    if (m_state->phase != State::Phase::Idle || m_state->held)
        return;
    m_state->phase = State::Phase::Loading;
    guard.unlock();
    m_state->begin(m_state);
}

void NetworkModule::hold()
{
    const std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->held = true;
}

void NetworkModule::release()
{
    std::unique_lock<std::mutex> guard(m_state->lock);
    if (!m_state->held)
        return;
    m_state->held = false;
    if (m_state->phase != State::Phase::Idle || m_state->waiting.empty())
        return;
    m_state->phase = State::Phase::Loading;
    guard.unlock();
    m_state->begin(m_state);
}

bool NetworkModule::isHeld() const
{
    const std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->held;
}

void NetworkModule::forget(QObject *receiver)
{
    const std::lock_guard<std::mutex> guard(m_state->lock);
    std::erase_if(m_state->waiting, [receiver](const auto &entry) { return entry.first == receiver; });
}

MakeHttpTransport NetworkModule::loadNow()
{
    std::unique_lock<std::mutex> guard(m_state->lock);
    if (m_state->phase == State::Phase::Idle) {
        m_state->phase = State::Phase::Loading;
        guard.unlock();
        m_state->load();
        guard.lock();
    }
    m_state->phaseChanged.wait(guard, [this] {
        return m_state->phase == State::Phase::Loaded || m_state->phase == State::Phase::Failed;
    });
    return m_state->make;
}

} // namespace components
