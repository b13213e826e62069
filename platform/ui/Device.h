#pragma once

#include "platform/ui/Orientation.h"

#include <QObject>
#include <QString>

namespace platform {

// The device: orientation (turned by a keyboard shortcut or forced by screens), screen
// brightness and vendor identifier.
class Device : public QObject
{
    Q_OBJECT
public:
    static Device *current();

    InterfaceOrientation orientation() const { return m_orientation; }
    // The device's own orientation; the key window follows where the top screen allows.
    void setOrientation(InterfaceOrientation orientation);

    // 0 to 1; the window dims below 1.
    qreal brightness() const { return m_brightness; }
    void setBrightness(qreal value);

    QString identifierForVendor() const;
    QString systemVersion() const { return QStringLiteral("9.0"); }

signals:
    void orientationChanged(InterfaceOrientation orientation);
    void brightnessChanged(qreal value);

private:
    Device();
    InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
    qreal m_brightness = 1.0;
};

// The system volume (0 to 1) that the media player follows.
class SystemVolume : public QObject
{
    Q_OBJECT
public:
    static SystemVolume *shared();
    qreal volume() const { return m_volume; }
    void setVolume(qreal value);

signals:
    void volumeChanged(qreal value);

private:
    SystemVolume() = default;
    qreal m_volume = 0.5;
};

} // namespace platform
