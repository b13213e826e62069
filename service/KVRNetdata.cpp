#include "service/KVRNetdata.h"

#include "service/TextUtilities.h"

#include "platform/foundation/BundleIdentifier.h"

RequestParameters KVRNetdata::parametersOf(RequestKind kind, std::span<const QString> arguments)
{
    const RequestKindInfo &row = requestKind(kind);
    Q_ASSERT(arguments.size() == row.argumentCount);
    const QString method = QString::fromLatin1(row.method);
    const QString identityField = QString::fromLatin1(row.identityField().data(), row.identityField().size());
    RequestParameters parameters;
    parameters.insert(QStringLiteral("Method"), method);
    parameters.insert(QStringLiteral("Platform"), QStringLiteral("ios"));
    parameters.insert(QStringLiteral("Version"), QStringLiteral("13"));
    parameters.insert(QStringLiteral("Package"), QString::fromLatin1(platform::kPackage));
    QString identity, system;
    std::size_t at = 0;
    for (const QString &argument : arguments) {
        if (at >= row.argumentCount)
            break;
        const QString field = QString::fromLatin1(row.argumentFields[at++]);
        if (field.isEmpty())
            continue; // an argument the kind does not send
        parameters.insert(field, argument);
        if (field == identityField)
            identity = argument;
        else if (field == QLatin1String("System"))
            system = argument;
    }
    parameters.insert(QStringLiteral("Sign"), TextUtilities::md5(method + identity + system));
    return parameters;
}
