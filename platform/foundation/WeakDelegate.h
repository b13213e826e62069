#pragma once

#include <QObject>
#include <QPointer>

namespace platform {

// Holds a delegate of interface T without owning it. Only a QObject can be held: the holder
// empties itself when the target is destroyed, so a destroyed delegate is never called. A
// target that is not a QObject cannot be watched and is not held.
template <typename T> class WeakDelegate
{
public:
    WeakDelegate() = default;
    WeakDelegate(T *target) { set(target); } // NOLINT: assigned like a plain pointer

    void set(T *target)
    {
        m_object = dynamic_cast<QObject *>(target);
        m_target = m_object ? target : nullptr;
    }
    WeakDelegate &operator=(T *target)
    {
        set(target);
        return *this;
    }

    T *get() const { return m_object ? m_target : nullptr; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void clear() { set(nullptr); }

private:
    QPointer<QObject> m_object;
    T *m_target = nullptr;
};

} // namespace platform
