#include "service/ServiceConfig.h"

#include "service/DesKeyDefaults.h"

namespace ServiceConfig {

namespace {
QString setting(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

// An address setting, without trailing slashes so paths can be appended.
QString addressSetting(const char *name, const char *fallback)
{
    QString address = setting(name, fallback);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}
} // namespace

QString baseAddress()
{
    return addressSetting("CORVANTA_SERVICE", "http://127.0.0.1:8080");
}

QByteArray desKeyText()
{
    return setting("CORVANTA_DES_KEY", corvanta::kDefaultDesKey).toLatin1();
}

QByteArray desIvText()
{
    return setting("CORVANTA_DES_IV", corvanta::kDefaultDesIv).toLatin1();
}

QString cloudPrefix()
{
    const QString value = setting("CORVANTA_CLOUD_PREFIX", "http://v.cloudvid.net");
    return value.size() == kCloudPrefixLength ? value : QStringLiteral("http://v.cloudvid.net");
}

QString resolverAddress()
{
    return addressSetting("CORVANTA_RESOLVER", "http://api.flvresolve.net");
}

std::chrono::milliseconds requestTimeout()
{
    bool ok = false;
    const qint64 ms = qEnvironmentVariable("CORVANTA_REQUEST_TIMEOUT_MS").toLongLong(&ok);
    return std::chrono::milliseconds(ok && ms > 0 && ms <= 600000 ? ms : 10000);
}

QString resolverReferrer()
{
    return setting("CORVANTA_RESOLVER_REF", "zorplex");
}

} // namespace ServiceConfig
