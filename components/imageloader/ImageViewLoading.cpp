/*
 * Ties image views to the shared picture loader. The address a view last asked for is stored as a
 * dynamic property on the view, and the fit comes from the view's content mode and its size in
 * device pixels. setImageWithURL records the address and shows the placeholder before it starts
 * the load, so each completion can compare its address with the stored one and drop a picture
 * whose request has since been superseded.
 */
#include "components/imageloader/ImageViewLoading.h"

#include "platform/ui/ImageView.h"

#include <QPointer>

#include <cmath>

namespace components {

namespace {
constexpr char kUrlProperty[] = "corvantaImageURL";
}

QUrl imageURLOf(const platform::ImageView *view)
{
    return view ? view->property(kUrlProperty).toUrl() : QUrl();
}

ImageFit fitFor(const platform::ImageView *view)
{
    if (!view)
        return {};
    Qt::AspectRatioMode mode;
    switch (view->contentMode()) {
    case platform::ContentMode::ScaleToFill:
        mode = Qt::IgnoreAspectRatio;
        break;
    case platform::ContentMode::ScaleAspectFit:
        mode = Qt::KeepAspectRatio;
        break;
    case platform::ContentMode::ScaleAspectFill:
        mode = Qt::KeepAspectRatioByExpanding;
        break;
    // Other content modes get no fit, so the picture arrives as decoded.
    default:
        return {};
    }
    const qreal ratio = view->devicePixelRatioF();
    // Rounded up so the picture never falls short of the view: a width of 100.3 points at ratio
    // 1.5 is 150.45 pixels, which becomes 151.
    const QSizeF size = view->bounds().size() * ratio;
    return {QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))), mode};
}

void setImageWithURL(platform::ImageView *view, const QUrl &url, const QPixmap &placeholder,
                     ImageLoader::Options options, ImageLoader::Completion completion)
{
    if (!view)
        return;
    view->setProperty(kUrlProperty, url);
    view->setImage(placeholder);
    QPointer<platform::ImageView> target(view);
    const ImageFit fit = fitFor(view);
    // A picture scaled to device pixels must carry the view's ratio to draw at the view's logical
    // size; an unfitted picture keeps ratio 1.
    const qreal ratio = fit.isNull() ? 1.0 : view->devicePixelRatioF();
    // The view is passed as context, so the loader drops the completion once the view is
    // destroyed; the target check inside guards the same case.
    ImageLoader::shared()->loadImage(url, fit, options, view,
                                     [target, ratio, completion](const QImage &image, const QUrl &loaded) {
                                         if (!target)
                                             return;
                                         if (imageURLOf(target) != loaded)
                                             return; // the view has moved on to another picture
                                         // A null image leaves the placeholder in place, but the
                                         // caller's completion still runs.
                                         if (!image.isNull()) {
                                             QPixmap pixmap = QPixmap::fromImage(image);
                                             pixmap.setDevicePixelRatio(ratio);
                                             target->setImage(pixmap);
                                         }
                                         if (completion)
                                             completion(image, loaded);
                                     });
}

} // namespace components
