#pragma once

#include <QObject>
#include <QPointer>

namespace platform {

// A guarded pointer that gives the object only while it still is a T.
//
// QPointer<T> goes null only when QObject's own destructor starts. For a widget that is late:
// QWidget's destructor runs after T's and deletes the children and sends events first, so
// code running then (a child's destructor, an event filter) would get a T whose T part is
// already destroyed, and reading it as a T is undefined. This pointer asks the object what it
// is now (qobject_cast follows the object's class as it is torn down), so it gives null from
// the moment T's destructor has finished. T must be a QObject class with Q_OBJECT.
template <typename T> class LivePointer
{
public:
    LivePointer() = default;
    LivePointer(T *object) // NOLINT: assigned like a plain pointer
        : m_object(object)
    {}
    LivePointer &operator=(T *object)
    {
        m_object = object;
        return *this;
    }

    T *data() const { return qobject_cast<T *>(m_object.data()); }
    T *operator->() const { return data(); }
    T &operator*() const { return *data(); }
    operator T *() const { return data(); } // NOLINT: used like a plain pointer
    bool isNull() const { return data() == nullptr; }
    void clear() { m_object.clear(); }

private:
    QPointer<QObject> m_object;
};

} // namespace platform
