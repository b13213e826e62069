#include "components/imageloader/ImageViewLoading.h"

#include "platform/ui/ImageView.h"

#include <QPointer>

namespace components {

namespace {
constexpr char kUrlProperty[] = "corvantaImageURL";
}

QUrl imageURLOf(const platform::ImageView *view)
{
    return view ? view->property(kUrlProperty).toUrl() : QUrl();
}

void setImageWithURL(platform::ImageView *view, const QUrl &url, const QPixmap &placeholder,
                     ImageLoader::Options options, ImageLoader::Completion completion)
{
    if (!view)
        return;
    view->setProperty(kUrlProperty, url);
    view->setImage(placeholder);
    QPointer<platform::ImageView> target(view);
    ImageLoader::shared()->loadImage(url, options, view, [target, completion](const QImage &image, const QUrl &loaded) {
        if (!target)
            return;
        if (imageURLOf(target) != loaded)
            return; // the view has moved on to another picture
        if (!image.isNull())
            target->setImage(QPixmap::fromImage(image));
        if (completion)
            completion(image, loaded);
    });
}

} // namespace components
