#include "shell/KVRViewMovie.h"

#include "resources/Images.h"
#include "shell/PictureLoading.h"

#include "platform/ui/Fonts.h"

namespace {

constexpr qreal kNameStripHeight = 30;
constexpr qreal kScoreBandHeight = 16;

QFont measurementFont()
{
    return platform::fontWithName(QStringLiteral("Helvetica"), 12);
}

} // namespace

KVRViewMovie::KVRViewMovie(const QRectF &frame, QWidget *parent)
    : platform::View(frame, parent)
{
    build(false);
}

KVRViewMovie::KVRViewMovie(QWidget *parent)
    : platform::View(parent)
{}

void KVRViewMovie::awakeFromNib()
{
    if (!m_imageView)
        build(true);
}

void KVRViewMovie::build(bool fromInterfaceFile)
{
    const qreal w = bounds().width();
    const qreal pictureHeight = bounds().height() - kNameStripHeight;

    m_imageView = new platform::ImageView(QRectF(0, 0, w, pictureHeight), this);
    m_imageView->setImage(resources::image(QString::fromUtf8(kPlaceholder)));
    if (!fromInterfaceFile) {
        m_imageView->setContentMode(platform::ContentMode::ScaleAspectFill);
        m_imageView->setClipsToBounds(true);
    }

    auto *strip = new platform::View(QRectF(0, pictureHeight, w, kNameStripHeight), this);
    m_Name = new platform::Label(QRectF(2, 0, w - 4, kNameStripHeight), strip);
    m_Name->setFont(platform::systemFont(12));
    m_Name->setNumberOfLines(2);
    m_Name->setText(QStringLiteral("影片名称"));

    auto *band = new platform::View(QRectF(0, pictureHeight - kScoreBandHeight, w, kScoreBandHeight), this);
    band->setBackgroundColor(Qt::black);
    band->setAlpha(0.6);

    m_Score = new platform::Label(QRectF(0, pictureHeight - 15, w - 4, 15), this);
    m_Score->setFont(platform::systemFont(12));
    m_Score->setTextColor(Qt::white);
    m_Score->setTextAlignment(platform::TextAlignment::Right);
    m_Score->setText(QStringLiteral("评分:9.5"));
}

QString KVRViewMovie::scoreText(const KVRVideoInfoModel &info)
{
    if (info.Tag())
        return *info.Tag();
    if (!info.Score())
        return QStringLiteral("评分:无");
    return QStringLiteral("评分:%1").arg(*info.Score());
}

void KVRViewMovie::setDataVideoInfoWithInfo(const std::shared_ptr<KVRVideoInfoModel> &info)
{
    if (!m_imageView)
        return;
    m_VideoInfo = info;
    const KVRVideoInfoModel empty;
    const KVRVideoInfoModel &record = info ? *info : empty;

    const QString name = record.Name().value_or(QString());
    m_Name->setText(name);
    const qreal w = bounds().width();
    const QSizeF measured
        = platform::measureText(name, measurementFont(), QSizeF(w - 4, 9999), 0, m_Name->lineBreakMode());
    const qreal h = measured.height() + 5 > 40 ? kNameStripHeight : measured.height() + 5;
    m_Name->setFrame(QRectF(2, 0, w - 4, h));

    PictureLoading::setKvrImageWithURL(m_imageView, record.Picture(),
                                       resources::image(QString::fromUtf8(kPlaceholder)));
    m_Score->setText(scoreText(record));
}

void KVRViewMovie::setRecommendDataVideoInfoWithInfo(const std::shared_ptr<KVRHomeVideoModel> &item)
{
    setDataVideoInfoWithInfo(item ? item->infoVideo() : nullptr);
    if (item && item->Picture() && !item->Picture()->isEmpty())
        PictureLoading::setKvrImageWithURL(m_imageView, item->Picture(),
                                           resources::image(QString::fromUtf8(kPlaceholder)));
}

KVRViewMovieTwoColumn::KVRViewMovieTwoColumn(const QRectF &frame, QWidget *parent)
    : KVRViewMovie(frame, parent)
{
    if (Name()) {
        if (auto *strip = qobject_cast<platform::View *>(Name()->parentWidget())) {
            strip->setBorderColor(QColor(209, 209, 209));
            strip->setBorderWidth(1);
        }
    }
}
