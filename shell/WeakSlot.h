#pragma once

#include <QObject>
#include <QPointer>

// Holds a target of interface P without owning it. The target must be a QObject; the slot
// empties itself when the target is destroyed.
template <typename P>
class WeakSlot
{
public:
    void set(P *target)
    {
        m_object = dynamic_cast<QObject *>(target);
        m_target = m_object ? target : nullptr;
    }
    P *get() const { return m_object ? m_target : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

private:
    QPointer<QObject> m_object;
    P *m_target = nullptr;
};
