#pragma once

#include "components/imageloader/ImageLoader.h"

#include <QPixmap>
#include <QUrl>

namespace platform {
class ImageView;
}

namespace components {

// Shows the placeholder in the image view at once, then loads the picture and shows it when
// it arrives (a failure leaves the placeholder). A later call for the same view supersedes
// an earlier one whose picture has not arrived yet. A view that scales its picture gets it
// already scaled to its size, so drawing it costs no scaling. The completion receives the
// picture as shown or a null image; it is dropped when the view has gone.
void setImageWithURL(platform::ImageView *view, const QUrl &url, const QPixmap &placeholder,
                     ImageLoader::Options options = ImageLoader::NoOptions, ImageLoader::Completion completion = {});

// The address the view is loading or showing, as last asked for.
QUrl imageURLOf(const platform::ImageView *view);

// The fit that fills the view as it draws its picture: its size in device pixels for the
// scaling content modes, none for the others.
ImageFit fitFor(const platform::ImageView *view);

} // namespace components
