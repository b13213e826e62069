/*
 * Declares the results page's controller. It owns the grid object through unique_ptr and the pager
 * and the suggestions by value; the views it adds to its root view are plain pointers, and the
 * pull controls are QPointers that turn null when destroyed. The getters expose these to other
 * code, and the public actions load, switch the type or search again.
 */
#pragma once

#include "catalogue/KVRSearchModel.h"
#include "catalogue/KVRSearchTextField.h"
#include "catalogue/KVRTitleGrid.h"
#include "catalogue/KVRTitlePager.h"

#include "shell/KVRBaseViewController.h"
#include "shell/KVRSengmentedControl.h"

#include "components/ads/Ads.h"

#include "platform/lists/PullToRefresh.h"
#include "platform/lists/TableView.h"

#include <QPointer>

#include <memory>

// The titles found for a word, page by page, in one of three search types. The field in the
// bar searches again (not recorded in the history) with the same suggestions as the search
// screen.
class SearchresultsViewController : public KVRBaseViewController,
                                    public KVRSearchTextFieldDelegate,
                                    public KVRSengmentedControlDelegate,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public components::AdBannerDelegate
{
    Q_OBJECT
public:
    explicit SearchresultsViewController(QObject *parent = nullptr);
    ~SearchresultsViewController() override;

    QString searchString() const { return m_searchString; }
    void setSearchString(const QString &word) { m_searchString = word; }

    // The page counter and the list are read from the pager; the controller keeps no copy of
    // either.
    qint64 pagenumber() const { return m_pager.pagenumber(); }
    qint64 typenumber() const { return m_typenumber; }
    const KVRTitleRecords &dataSearch() const { return m_pager.items(); }
    const QStringList &suggestSearch() const { return m_suggest.words(); }
    KVRSearchTextField *searchField() const { return m_searchField; }
    KVRSengmentedControl *segment() const { return m_segment; }
    // This is null until SubViews has built the grid.
    platform::CollectionView *collview() const { return m_grid ? m_grid->collectionView() : nullptr; }
    platform::TableView *suggestTableview() const { return m_suggestTableview; }
    platform::View *AdvertisingView() const { return m_AdvertisingView; }
    platform::RefreshHeader *refreshHeader() const { return m_header; }
    platform::LoadMoreFooter *loadMoreFooter() const { return m_footer; }

    void loadNewData();
    void loadMoreData();
    void segmentClick(qint64 index);
    void rightClick();

    void hySegmentedControlSelectAtIndex(qint64 index, KVRSengmentedControl *segmented) override;
    void KVRSearchFieldSearchValueChanged(KVRSearchTextField *field, platform::TextField *text) override;
    bool KVRSearchFieldTextFieldShouldReturn(KVRSearchTextField *field, platform::TextField *text) override;
    void KVRSearchFieldClearClik(KVRSearchTextField *field, platform::Button *button) override;
    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    // Every suggestion row is a fixed 44 high.
    std::optional<qreal> heightForRow(platform::TableView *, const platform::IndexPath &) override { return 44; }
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    platform::ViewController *viewControllerForPresentingModalView() override { return this; }
    void adBannerDidRemoveAd(components::AdBannerView *) override;

    static constexpr qreal kBannerHeight = 50;

protected:
    void viewDidLoad() override;

private:
    void setNavgtionView();
    void SubViews();
    void searchDataWithText(const QString &text, qint64 type, const KVRTitlePager::Request &request);
    void newSearch();
    void showSuggestions(bool shown);
    void getSuggestSearchWithKey(const QString &key);

    QString m_searchString;
    // The search type sent to the service: the selected segment, from 0 to 2.
    qint64 m_typenumber = 0;
    KVRTitlePager m_pager;
    KVRSuggestions m_suggest;
    // The last word suggestions were asked for; notices for that same text send no new request.
    QString m_lastAsked;
    QString m_searchedWord; // the field's text when the search shown was started
    KVRSearchTextField *m_searchField = nullptr;
    KVRSengmentedControl *m_segment = nullptr;
    // The grid object is owned here, while its collection view is a child of view().
    std::unique_ptr<KVRTitleGrid> m_grid;
    platform::View *m_AdvertisingView = nullptr;
    platform::TableView *m_suggestTableview = nullptr;
    QPointer<platform::RefreshHeader> m_header;
    QPointer<platform::LoadMoreFooter> m_footer;
};
