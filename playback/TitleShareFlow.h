#pragma once

#include "playerkit/KVRVideoShareView.h"
#include "shell/VideoShareRows.h"

#include "components/share/ShareKit.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

class PlayViewController;

// Sharing a title from its page: the player's share button opens the share panel over the
// player in landscape and the share sheet in portrait; a pick in the panel posts the title and,
// once the post ends, the panel goes, a success says "分享成功" and the page turns to landscape
// again. The image shared is the poster bytes the page was opened with, else the title's poster.
class TitleShareFlow : public QObject, public KVRVideoShareViewDelegate, public components::ShareDelegate
{
    Q_OBJECT
public:
    explicit TitleShareFlow(PlayViewController *page);
    ~TitleShareFlow() override;

    // The player's share button.
    void share();
    // The landscape share panel while it is shown.
    KVRVideoShareView *panel() const { return m_panel; }
    void removePanel();
    // Posts the title to the target at `row` of `targets`.
    void shareViewWithType(const QList<components::ShareTarget> &targets, int row);
    // The text shared for the title.
    QString shareText() const;

    // KVRVideoShareViewDelegate
    void KVRVideoShareViewDidSelectItem(KVRVideoShareView *view, platform::CollectionView *collectionView,
                                        const platform::IndexPath &indexPath) override;
    // components::ShareDelegate
    void didCloseShareScreen(int screenKind) override;

private:
    // The share image: the bytes handed in, else the title's poster once it has loaded (a
    // null image when it cannot be had).
    void withShareImage(std::function<void(const QImage &)> use);

    PlayViewController *m_page;
    QPointer<KVRVideoShareView> m_panel;
    // The rows the panel was opened with, which map a picked row to its target.
    VideoShareRows m_panelRows;
};
