#pragma once

#include "service/ReplyValue.h"

#include <QPixmap>
#include <QString>

#include <optional>

namespace platform {
class ImageView;
}

// Pictures of the catalogue service in image views.
class PictureLoading
{
public:
    // Loads the picture at the address into the view with the placeholder. An address of
    // four characters or fewer changes nothing (not even the placeholder); one that begins
    // with "http" is loaded as it is; any other is a path of the service.
    static void setKvrImageWithURL(platform::ImageView *view, const OptionalText &address, const QPixmap &placeholder);

    // The address actually loaded for a picture text, or nothing.
    static std::optional<QString> pictureAddress(const OptionalText &address);
};
