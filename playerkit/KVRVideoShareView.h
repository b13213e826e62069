#pragma once

#include "playerkit/SideStripPanel.h"

#include "platform/foundation/WeakDelegate.h"
#include "platform/lists/CollectionView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class KVRVideoShareView;

// Told which row was picked in the landscape share panel. The receiver is a QObject (the
// title page's share flow, the live player); it is not owned, and a receiver that has gone is
// not told.
class KVRVideoShareViewDelegate
{
public:
    virtual ~KVRVideoShareViewDelegate() = default;
    virtual void KVRVideoShareViewDidSelectItem(KVRVideoShareView *view, platform::CollectionView *collectionView,
                                                const platform::IndexPath &indexPath)
        = 0;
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
// caption "立即分享"; below, a grid of the rows its opener hands it (a label and a picture
// each). A pick is reported by its row, which the opener maps to its share target, and the
// panel stays until its opener removes it; a tap on the dimmed area beside the strip fades it out.
class KVRVideoShareView : public SideStripPanel,
                          public platform::CollectionViewDataSource,
                          public platform::CollectionViewDelegate
{
    Q_OBJECT
public:
    // `frame`: the player view's frame. `dataArray` holds the row labels and `imgs` the image
    // names, one for each label; the rows stay as they are while the panel is open.
    KVRVideoShareView(const QRectF &frame, const QStringList &dataArray, const QStringList &imgs,
                      QWidget *parent = nullptr);
    ~KVRVideoShareView() override;

    KVRVideoShareViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KVRVideoShareViewDelegate *delegate) { m_delegate = delegate; }

    const QStringList &dataArray() const { return m_dataArray; }
    const QStringList &imgs() const { return m_imgs; }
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

    QStringList m_dataArray;
    QStringList m_imgs;
    platform::WeakDelegate<KVRVideoShareViewDelegate> m_delegate;
    QPointer<platform::CollectionView> m_collectionView;
    QPointer<platform::Slider> m_slider;
};
