#include "shell/PictureLoading.h"

#include "components/imageloader/ImageViewLoading.h"
#include "service/ServiceConfig.h"

#include <QUrl>

std::optional<QString> PictureLoading::pictureAddress(const OptionalText &address)
{
    if (!address || address->size() <= 4)
        return std::nullopt;
    if (address->startsWith(QLatin1String("http")))
        return *address;
    return ServiceConfig::baseAddress() + QStringLiteral("/TundraStage") + *address;
}

void PictureLoading::setKvrImageWithURL(platform::ImageView *view, const OptionalText &address,
                                        const QPixmap &placeholder)
{
    const std::optional<QString> url = pictureAddress(address);
    if (!view || !url)
        return;
    components::setImageWithURL(view, QUrl(*url), placeholder);
}
