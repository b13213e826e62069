#include "platform/foundation/DeviceIdentity.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BundleIdentifier.h"
#include "platform/foundation/Container.h"

#include <QFile>
#include <QUuid>

namespace platform {

namespace {

// Namespace of the name-based identifiers; fixed for this application's vendors.
const QUuid kVendorNamespace(QStringLiteral("{6f1c2b8e-4a57-4d0e-9b1a-3c5e7d9f2a40}"));

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QByteArray machineId()
{
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readAll().trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return {};
}

} // namespace

QString DeviceIdentity::vendorName()
{
    const QString bundle = QString::fromLatin1(kPackage);
    const int last = bundle.lastIndexOf(QLatin1Char('.'));
    return last > 0 ? bundle.left(last) : bundle;
}

QString DeviceIdentity::vendorIdentifier()
{
    const QByteArray machine = machineId();
    if (!machine.isEmpty())
        return uuidText(QUuid::createUuidV5(kVendorNamespace, machine + '/' + vendorName().toUtf8()));

    const QString keptPath = Container::preferencesDirectory() + QStringLiteral("/identifierForVendor");
    QFile kept(keptPath);
    if (kept.open(QIODevice::ReadOnly)) {
        const QUuid stored(QString::fromLatin1(kept.readAll().trimmed()));
        if (!stored.isNull())
            return uuidText(stored);
    }
    const QString fresh = uuidText(QUuid::createUuid());
    writeFileAtomically(keptPath, fresh.toLatin1());
    return fresh;
}

} // namespace platform
