#include "components/http/TransportErrorText.h"

#include "components/http/HttpTransport.h"

namespace components {

QString transportErrorText(int error)
{
    switch (error) {
    case transport_error::NoError:
        return {};
    case transport_error::ConnectionRefused:
    case transport_error::ProxyConnectionRefused:
    case transport_error::ProxyNotFound:
        return QStringLiteral("未能连接到服务器。");
    case transport_error::HostNotFound:
        return QStringLiteral("未能找到使用指定主机名的服务器。");
    case transport_error::Timeout:
    case transport_error::ProxyTimeout:
        return QStringLiteral("请求超时。");
    case transport_error::RemoteHostClosed:
    case transport_error::ProxyConnectionClosed:
        return QStringLiteral("网络连接已中断。");
    case transport_error::TemporaryNetworkFailure:
    case transport_error::NetworkSessionFailed:
    case transport_error::BackgroundRequestNotAllowed:
    case transport_error::UnknownNetwork: // among others, no route to the host
        return QStringLiteral("似乎已断开与互联网的连接。");
    case transport_error::SslHandshakeFailed:
        return QStringLiteral("发生了 SSL 错误，无法建立与该服务器的安全连接。");
    case transport_error::OperationCanceled:
        return QStringLiteral("已取消");
    case transport_error::ProtocolUnknown:
        return QStringLiteral("不支持的 URL");
    default:
        return QStringLiteral("未知错误。");
    }
}

QString httpStatusErrorText(int status)
{
    struct Reason
    {
        int status;
        const char *text;
    };
    static const Reason reasons[] = {
        {400, "错误请求"},     {401, "未授权"},   {403, "禁止访问"},   {404, "未找到"},
        {405, "不允许的方法"}, {408, "请求超时"}, {429, "请求过多"},   {500, "内部服务器错误"},
        {501, "未实现"},       {502, "错误网关"}, {503, "服务不可用"}, {504, "网关超时"},
    };
    const char *reason = status >= 500 ? "服务器错误"
        : status >= 400                ? "客户端错误"
        : status >= 300                ? "重定向"
                                       : "无效响应";
    for (const Reason &r : reasons) {
        if (r.status == status)
            reason = r.text;
    }
    return QStringLiteral("请求失败：%1 (%2)").arg(QString::fromUtf8(reason)).arg(status);
}

QString contentTypeErrorText(const QString &contentType)
{
    return QStringLiteral("请求失败：不可接受的内容类型：%1")
        .arg(contentType.isEmpty() ? QStringLiteral("(无)") : contentType);
}

} // namespace components
