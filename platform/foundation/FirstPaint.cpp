#include "platform/foundation/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {

class FirstPaintWaiter : public QObject
{
public:
    FirstPaintWaiter(QObject *context, std::function<void()> ready, int fallbackMs)
        : m_context(context)
        , m_ready(std::move(ready))
    {
        QCoreApplication::instance()->installEventFilter(this);
        if (fallbackMs >= 0)
            QTimer::singleShot(fallbackMs, this, [this] { fire(); });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // After everything already waiting, the rest of the frame included.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
        }
        return false;
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            fire();
            return true;
        }
        return QObject::event(event);
    }

private:
    void fire()
    {
        if (m_done)
            return;
        m_done = true;
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_context && m_ready)
            m_ready();
        deleteLater();
    }

    QPointer<QObject> m_context;
    std::function<void()> m_ready;
    bool m_painted = false;
    bool m_done = false;
};

} // namespace

void afterFirstPaint(QObject *context, std::function<void()> ready, int fallbackMs)
{
    new FirstPaintWaiter(context, std::move(ready), fallbackMs);
}

} // namespace platform
