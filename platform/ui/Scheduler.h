#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <limits>
#include <memory>

namespace platform {

class Scheduler;

// A handle to a scheduled timer. Copies share the same timer. Fire dates are in the
// scheduler's milliseconds (Scheduler::now()).
class Timer
{
public:
    Timer() = default;

    static constexpr qint64 distantFuture = std::numeric_limits<qint64>::max() / 4;

    // Stops the timer for good; a stopped timer never fires again.
    void invalidate();
    bool isValid() const;
    qint64 fireDate() const;
    // Moves the next firing; a date in the past fires at once, distantFuture pauses the timer.
    void setFireDate(qint64 when);
    int interval() const;
    bool repeats() const;
    // Fires the timer now (a one-shot timer is then spent).
    void fire();

    explicit operator bool() const { return isValid(); }
    bool operator==(const Timer &other) const { return m_state == other.m_state; }

private:
    friend class Scheduler;
    struct State;
    explicit Timer(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {}
    std::shared_ptr<State> m_state;
};

enum class Priority { High, Default, Low, Background };

class VirtualClock;

// The one place where timers, delayed calls and queue work are scheduled. Timers, delayed
// calls and main-queue work run on the main thread in fire-date order (ties in the order they
// were scheduled). In production the clock is the monotonic clock and Qt's event loop wakes
// the scheduler; background work goes to Qt's global thread pool.
//
// With a VirtualClock installed nothing happens by itself: VirtualClock::advance() runs what
// falls due, and background work is queued and runs on the main thread, in order, at the next
// advance (so the code after a runInBackground call always runs first, as it would on a
// real queue).
class Scheduler
{
public:
    static Scheduler &shared();

    // Milliseconds since an arbitrary start; virtual time when a VirtualClock is installed.
    qint64 now() const;

    // A timer that first fires after `intervalMs` and then, if repeating, every `intervalMs`.
    // It is stopped when `context` (if given) is destroyed.
    Timer schedule(int intervalMs, bool repeats, std::function<void()> fn, QObject *context = nullptr);
    // A timer whose first firing is at `fireDate`; a date in the past fires at once.
    Timer scheduleAt(qint64 fireDate, int intervalMs, bool repeats, std::function<void()> fn,
                     QObject *context = nullptr);

    // Calls fn once after `ms` on the main thread; dropped if `context` was destroyed meanwhile.
    void after(int ms, std::function<void()> fn, QObject *context = nullptr);
    // Queues fn on the main thread (safe from any thread).
    void runOnMain(std::function<void()> fn, QObject *context = nullptr);
    // Runs fn on a background queue of the given priority.
    void runInBackground(Priority priority, std::function<void()> fn);

    bool isVirtual() const;
    // Timers and calls that have not yet fired (valid ones only).
    int pendingCount() const;

private:
    friend class Timer;
    friend class VirtualClock;
    Scheduler();
    ~Scheduler();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Replaces the production clock while it lives (tests). Create one per test.
class VirtualClock
{
public:
    VirtualClock();
    ~VirtualClock();
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;

    // The clock installed now, if any.
    static VirtualClock *current();

    qint64 now() const;
    // Moves time forward by ms, running everything that falls due in order; work that is due
    // at the current time (delay 0, main-queue and background work) runs even for advance(0).
    void advance(qint64 ms);
    // Runs what is due now without moving time.
    void runPending() { advance(0); }
};

} // namespace platform
