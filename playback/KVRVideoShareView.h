#pragma once

#include "playback/SideStripPanel.h"

#include "components/share/ShareKit.h"

#include "platform/foundation/WeakDelegate.h"
#include "platform/lists/CollectionView.h"
#include "platform/ui/View.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class KVRVideoShareView;

namespace platform {
class ImageView;
class Label;
class Slider;
} // namespace platform

// Told which row was picked in the landscape share panel. The receiver is a QObject (the
// title page, the live player); it is not owned, and a receiver that has gone is not told.
class KVRVideoShareViewDelegate
{
public:
    virtual ~KVRVideoShareViewDelegate() = default;
    virtual void KVRVideoShareViewDidSelectItem(KVRVideoShareView *view, platform::CollectionView *collectionView,
                                                const platform::IndexPath &indexPath)
        = 0;
};

// The rows of the landscape share panel, fixed by the feature switch: off, Sina Weibo, WeChat
// chat and WeChat Moments; on, Sina Weibo, QQ, QQ Zone, WeChat chat and WeChat Moments. A
// screen that opened the panel maps a picked row to its target with targets() of the same switch.
struct VideoShareRows
{
    QStringList dataArray; // the row labels
    QStringList imgs; // the image names, parallel to the labels
    QList<components::ShareTarget> targets;

    static VideoShareRows forSwitch(bool switchOn);
    // The rows for the switch as it is stored now.
    static VideoShareRows current();
    // The target of a row, none when the row is outside the list.
    std::optional<components::ShareTarget> targetAt(int row) const;
};

// One target of the share panel's grid: its icon over its name.
class KVRVideoShareCollectionViewCell : public platform::CollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("KVRVideoShareCollectionViewCellIndentfly");

    explicit KVRVideoShareCollectionViewCell(const QString &reuseIdentifier = kReuseIdentifier,
                                             QWidget *parent = nullptr);
    platform::ImageView *imageview() const { return m_imageview; }
    platform::Label *text() const { return m_text; }

    void layoutSubviews() override;

private:
    QPointer<platform::ImageView> m_imageview;
    QPointer<platform::Label> m_text;
};

// The landscape share panel: over a full-screen player, a strip a third of the panel's width
// slides in from the right edge. Its top quarter holds a screen-brightness slider and the
// caption "立即分享"; below, a grid of the share targets. A pick is reported and the panel
// stays until its opener removes it; a tap on the dimmed area beside the strip fades it out.
class KVRVideoShareView : public SideStripPanel,
                          public platform::CollectionViewDataSource,
                          public platform::CollectionViewDelegate
{
    Q_OBJECT
public:
    // `frame`: the player view's frame. The rows are read from the feature switch here.
    explicit KVRVideoShareView(const QRectF &frame, QWidget *parent = nullptr);
    ~KVRVideoShareView() override;

    KVRVideoShareViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KVRVideoShareViewDelegate *delegate) { m_delegate = delegate; }

    const VideoShareRows &rows() const { return m_rows; }
    platform::CollectionView *collectionView() const { return m_collectionView; }
    platform::Slider *slider() const { return m_slider; }

    // Puts the panel on the window of `view` and slides the strip in.
    void showShareHorizontalView(QWidget *view);
    // Fades the panel out and then removes and destroys it.
    void removeShareHorizontalView();

    // platform::CollectionViewDataSource / CollectionViewDelegate
    int numberOfItems(platform::CollectionView *collectionView, int section) override;
    platform::CollectionViewCell *cellForItem(platform::CollectionView *collectionView,
                                              const platform::IndexPath &indexPath) override;
    void didSelectItem(platform::CollectionView *collectionView, const platform::IndexPath &indexPath) override;

private:
    void setContentView();
    void adjustBrightness();

    VideoShareRows m_rows;
    platform::WeakDelegate<KVRVideoShareViewDelegate> m_delegate;
    QPointer<platform::CollectionView> m_collectionView;
    QPointer<platform::Slider> m_slider;
};
