#pragma once

#include <QObject>
#include <QPointer>

namespace platform {

// Holds a delegate (or data source) of interface T without owning it; every holder of a
// delegate uses it. A delegate that is also a QObject is watched: once it is destroyed the
// holder gives null, so a destroyed delegate is never called. A delegate that is not a QObject
// cannot be watched; it is held as given and must outlive the holder (or be cleared first).
template <typename T> class WeakDelegate
{
public:
    WeakDelegate() = default;
    WeakDelegate(T *target) { set(target); } // NOLINT: assigned like a plain pointer

    void set(T *target)
    {
        m_target = target;
        m_object = dynamic_cast<QObject *>(target);
        m_watched = !m_object.isNull();
    }
    WeakDelegate &operator=(T *target)
    {
        set(target);
        return *this;
    }

    T *get() const { return m_watched && m_object.isNull() ? nullptr : m_target; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void clear() { set(nullptr); }

private:
    T *m_target = nullptr;
    QPointer<QObject> m_object;
    bool m_watched = false;
};

} // namespace platform
