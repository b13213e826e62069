#pragma once

#include "service/KVRVideoInfoModel.h"
#include "service/TitleList.h"

#include "platform/foundation/WeakDelegate.h"
#include "platform/lists/CollectionView.h"
#include "platform/ui/View.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <memory>

class GuessLikeView;

// Told when a related title is picked. The receiver is a QObject (the title page), which
// opens the title in the same page.
class GuessLikeViewDelegate
{
public:
    virtual ~GuessLikeViewDelegate() = default;
    // The picked title's index in the related titles and its record.
    virtual void guessLikeViewDidPick(GuessLikeView *view, int index, std::shared_ptr<KVRVideoInfoModel> title) = 0;
};

// The related titles under the heading "猜你喜欢": the footer of the title page's episode
// list, on grey 238, with a grid of poster tiles three to a row that does not scroll itself
// (the page's list scrolls it). Laid out anew for every answer of related titles.
class GuessLikeView : public platform::View,
                      public platform::CollectionViewDataSource,
                      public platform::CollectionViewDelegate
{
    Q_OBJECT
public:
    static inline const QString kCellIdentifier = QStringLiteral("KVRRecommendCollectionCell");

    // `relatedTitles`: the related titles' records, in the service's order. A pick hands on a copy.
    GuessLikeView(TitleRecords relatedTitles, qreal screenWidth, QWidget *parent = nullptr);
    ~GuessLikeView() override;

    // Item size for a screen width W: c = (W - 25) / 3 wide, c × 1.33 + 30 high.
    static QSizeF itemSize(qreal screenWidth);
    // The grid's height for n titles (rows of three, 5 + item height each) and the footer's
    // (the grid's plus 35 for the heading and its line).
    static qreal gridHeight(int count, qreal screenWidth);
    static qreal footerHeight(int count, qreal screenWidth);

    GuessLikeViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(GuessLikeViewDelegate *delegate) { m_delegate = delegate; }

    const TitleRecords &relatedTitles() const { return m_relatedTitles; }
    int guessLikeNum() const { return int(m_relatedTitles.size()); }
    platform::CollectionView *collectionView1() const { return m_collectionView1; }

    // platform::CollectionViewDataSource / CollectionViewDelegate
    int numberOfItems(platform::CollectionView *collectionView, int section) override;
    platform::CollectionViewCell *cellForItem(platform::CollectionView *collectionView,
                                              const platform::IndexPath &indexPath) override;
    void didSelectItem(platform::CollectionView *collectionView, const platform::IndexPath &indexPath) override;

private:
    TitleRecords m_relatedTitles;
    QPointer<platform::CollectionView> m_collectionView1;
    platform::WeakDelegate<GuessLikeViewDelegate> m_delegate;
};
