#pragma once

#include "service/KVRHomeVideoModel.h"
#include "service/KVRVideoInfoModel.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

// The poster tile of a title: the picture, a score (or tag) over its lower edge and the name
// under it.
class KVRViewMovie : public platform::View
{
    Q_OBJECT
public:
    // Builds the tile for the frame: picture W × (H − 30), name strip 30 points under it.
    explicit KVRViewMovie(const QRectF &frame, QWidget *parent = nullptr);
    // A tile whose subviews are built later by awakeFromNib (tiles of interface files).
    explicit KVRViewMovie(QWidget *parent = nullptr);

    // The same build for the tile's present frame, except that the picture keeps the default
    // content mode and is not clipped.
    void awakeFromNib();

    void setDataVideoInfoWithInfo(const std::shared_ptr<KVRVideoInfoModel> &info);
    void setRecommendDataVideoInfoWithInfo(const std::shared_ptr<KVRHomeVideoModel> &item);

    platform::ImageView *imageView() const { return m_imageView; }
    void setImageView(platform::ImageView *view) { m_imageView = view; }
    platform::Label *Score() const { return m_Score; }
    void setScore(platform::Label *label) { m_Score = label; }
    platform::Label *Name() const { return m_Name; }
    void setName(platform::Label *label) { m_Name = label; }
    const std::shared_ptr<KVRVideoInfoModel> &VideoInfo() const { return m_VideoInfo; }
    void setVideoInfo(std::shared_ptr<KVRVideoInfoModel> info) { m_VideoInfo = std::move(info); }

    // The text under the score band for a title: its tag when it has one, else its score.
    static QString scoreText(const KVRVideoInfoModel &info);

    static constexpr const char *kPlaceholder = "默认加载图";

private:
    void build(bool fromInterfaceFile);

    platform::ImageView *m_imageView = nullptr;
    platform::Label *m_Score = nullptr;
    platform::Label *m_Name = nullptr;
    std::shared_ptr<KVRVideoInfoModel> m_VideoInfo;
};

// A variant of the tile whose name strip has a thin grey border.
class KVRViewMovieTwoColumn : public KVRViewMovie
{
    Q_OBJECT
public:
    explicit KVRViewMovieTwoColumn(const QRectF &frame, QWidget *parent = nullptr);
};
