#pragma once

#include "playback/SideStripPanel.h"

#include "service/KVRVideoDetailModel.h"

#include "platform/foundation/WeakDelegate.h"
#include "platform/lists/CollectionView.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QSizeF>
#include <QString>

class KVRListVideoView;

// Told which episode was picked in the landscape episode panel. The receiver is a QObject (the
// title page); it is not owned, and a receiver that has gone is not told.
class KVRListVideoViewDelegate
{
public:
    virtual ~KVRListVideoViewDelegate() = default;
    // The row of `indexPath` is the picked episode's index in the whole list.
    virtual void KVRListVideoWithAtIndex(KVRListVideoView *view, const platform::IndexPath &indexPath) = 0;
};

// What the landscape episode panel shows, apart from its views: its own copy of the episode
// list, the marked episode and the measures of its buttons.
class ListVideoContent
{
public:
    using EpisodeList = KVRVideoDetailModel::EpisodeList;

    // The list is copied: later changes to the caller's list do not reach the panel.
    ListVideoContent(const EpisodeList &episodes, bool variety);

    const EpisodeList &dataArray() const { return m_dataArray; }
    int count() const { return int(m_dataArray.size()); }
    bool isVariety() const { return m_isVariety; }

    // One wide button per line for a variety title or a title of one episode, else three.
    bool wideButtons() const { return m_isVariety || count() == 1; }
    // The button's title: the only episode's name, else the episode's tag.
    QString titleAt(int row) const;

    qint64 markedIndex() const { return m_markedIndex; }
    void setMarkedIndex(qint64 index) { m_markedIndex = index; }
    bool isMarked(int row) const { return row == m_markedIndex; }

    // A button's size on a screen whose landscape width is S: 2S/27 - 8 high, S/3 - 8 wide
    // when wide, else S/9 - 8.
    static QSizeF itemSize(qreal landscapeWidth, bool wide);

private:
    EpisodeList m_dataArray;
    bool m_isVariety = false;
    qint64 m_markedIndex = 0;
};

// The landscape episode panel: over the full-screen player, a strip a third of the panel's
// width slides in from the right edge with one button per episode. A pick marks the button and
// tells the delegate, and the panel stays open; a tap on the dimmed area beside the strip
// fades the panel out without a pick. A new panel is made for each opening.
class KVRListVideoView : public SideStripPanel,
                         public platform::CollectionViewDataSource,
                         public platform::CollectionViewDelegate
{
    Q_OBJECT
public:
    // `frame`: the player view's frame; `episodes`: the title's whole list.
    KVRListVideoView(const QRectF &frame, const ListVideoContent::EpisodeList &episodes, bool variety,
                     QWidget *parent = nullptr);
    ~KVRListVideoView() override;

    KVRListVideoViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KVRListVideoViewDelegate *delegate) { m_delegate = delegate; }

    const ListVideoContent &content() const { return m_content; }
    qint64 markedIndex() const { return m_content.markedIndex(); }
    void setMarkedIndex(qint64 index);

    platform::CollectionView *collectionView() const { return m_collectionView; }

    // Puts the panel on the window of `view` and slides the strip in.
    void showListHorizontalView(QWidget *view);
    // Fades the panel out and then removes and destroys it.
    void removeListHorizontalView();

    // platform::CollectionViewDataSource / CollectionViewDelegate
    int numberOfItems(platform::CollectionView *collectionView, int section) override;
    platform::CollectionViewCell *cellForItem(platform::CollectionView *collectionView,
                                              const platform::IndexPath &indexPath) override;
    void didSelectItem(platform::CollectionView *collectionView, const platform::IndexPath &indexPath) override;

private:
    void setContentViewArray();

    ListVideoContent m_content;
    platform::WeakDelegate<KVRListVideoViewDelegate> m_delegate;
    QPointer<platform::CollectionView> m_collectionView;
};
