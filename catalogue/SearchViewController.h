/*
 * Declares the search start page's controller, which is itself the data source and delegate for
 * its own views: the search field in the bar, a table that carries only a header and footer, three
 * collection views that share one data source and delegate, and an ad banner. The views are kept
 * as plain pointers with public getters, and the words and titles come from a SearchSession
 * pointer. The bar's cancel button and the refresh header are held through QPointer, so they read
 * as null once those controls are destroyed.
 */
#pragma once

#include "catalogue/KVRSearchTextField.h"
#include "catalogue/SearchModel.h"
#include "catalogue/SearchSession.h"
#include "catalogue/SearchSuggestionPanel.h"

#include "shell/KVRBaseViewController.h"

#include "service/TitleList.h"

#include "components/ads/Ads.h"

#include "platform/lists/CollectionView.h"
#include "platform/lists/PullToRefresh.h"
#include "platform/lists/TableView.h"
#include "platform/ui/Label.h"

#include <QJsonArray>
#include <QPointer>

#include <optional>

// Where a search starts: hot words, the search history and guessed titles in one scrolling
// list; while the user types, suggested words replace the page. A search opens the results and
// records the word in the history. The session (SearchSession) holds the words and titles.
class SearchViewController : public KVRBaseViewController,
                             public KVRSearchTextFieldDelegate,
                             public platform::TableViewDataSource,
                             public platform::CollectionViewDataSource,
                             public platform::CollectionViewDelegate,
                             public components::AdBannerDelegate
{
    Q_OBJECT
public:
    explicit SearchViewController(QObject *parent = nullptr);
    ~SearchViewController() override;

    QString searchString() const { return m_searchString; }
    void setSearchString(const QString &word) { m_searchString = word; }

    KVRSearchTextField *searchField() const { return m_searchField; }
    platform::TableView *tableview() const { return m_tableview; }
    SearchSuggestionPanel *suggestTableview() const { return m_suggestTableview; }
    platform::CollectionView *collectionView1() const { return m_collectionView1; }
    platform::CollectionView *collectionView2() const { return m_collectionView2; }
    platform::CollectionView *collectionView3() const { return m_collectionView3; }
    platform::View *headerView() const { return m_headerView; }
    platform::View *footerView() const { return m_footerView; }
    platform::Button *headerDeleteB() const { return m_headerDeleteB; }
    platform::View *AdvertisingView() const { return m_AdvertisingView; }
    platform::RefreshHeader *refreshHeader() const { return m_header; }
    SearchSession *session() const { return m_session; }
    qint64 number1() const { return m_number1; }
    qint64 number2() const { return m_number2; }
    qint64 number3() const { return m_number3; }

    void loadNewData();
    void rightClick();
    void DeleteOldClick();
    void searchControl(const QString &word);

    // KVRSearchTextFieldDelegate
    void KVRSearchFieldSearchValueChanged(KVRSearchTextField *field, platform::TextField *text) override;
    bool KVRSearchFieldTextFieldShouldReturn(KVRSearchTextField *field, platform::TextField *text) override;
    void KVRSearchFieldClearClick(KVRSearchTextField *field, platform::Button *button) override;

    // The page's list holds only its header and footer.
    int numberOfRows(platform::TableView *, int) override { return 0; }
    // cellForRow returns null, and that relies on the row count staying zero; giving this table
    // rows would need a real cell here as well.
    platform::TableViewCell *cellForRow(platform::TableView *, const platform::IndexPath &) override { return nullptr; }
    // The three grids.
    int numberOfItems(platform::CollectionView *grid, int section) override;
    platform::CollectionViewCell *cellForItem(platform::CollectionView *grid, const platform::IndexPath &path) override;
    // Taps from all three grids arrive here, so the grid pointer decides which list the tapped
    // item belongs to.
    void didSelectItem(platform::CollectionView *grid, const platform::IndexPath &path) override;
    // The banner.
    platform::ViewController *viewControllerForPresentingModalView() override { return this; }
    // Called when the banner drops its ad, so the space kept for it at the bottom can be given
    // back to the page.
    void adBannerDidRemoveAd(components::AdBannerView *) override;

    // This is the same 50 as SearchresultsViewController::kBannerHeight, where it is the height of
    // the banner container at the bottom of the page.
    static constexpr qreal kBannerHeight = 50;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setNavigationView();
    void buildSections();
    void layoutHeader();
    void layoutFooter();
    void bindSession();
    void getOldSearch();
    void pickSuggestion(const QString &word);
    void showSuggestions(bool shown);

    QString m_searchString;
    KVRSearchTextField *m_searchField = nullptr;
    // QPointer turns null if the button is deleted elsewhere, so code can test it before use; the
    // other views are plain pointers.
    QPointer<platform::Button> m_searchCancelRight;
    platform::TableView *m_tableview = nullptr;
    SearchSuggestionPanel *m_suggestTableview = nullptr;
    platform::View *m_AdvertisingView = nullptr;
    platform::View *m_headerView = nullptr;
    platform::View *m_footerView = nullptr;
    platform::Label *m_header1 = nullptr;
    platform::Label *m_header2 = nullptr;
    platform::Label *m_header3 = nullptr;
    platform::Button *m_headerDeleteB = nullptr;
    platform::CollectionView *m_collectionView1 = nullptr;
    platform::CollectionView *m_collectionView2 = nullptr;
    platform::CollectionView *m_collectionView3 = nullptr;
    // Like the cancel button, this reads as null once the refresh control is destroyed, so callers
    // check it before ending a refresh.
    QPointer<platform::RefreshHeader> m_header;
    SearchSession *m_session;
    // The header gives these no setter, so only the controller's own code changes them; they are
    // read through number1() to number3().
    qint64 m_number1 = 9;
    qint64 m_number2 = 5;
    qint64 m_number3 = 10;
    bool m_relaid = false;
};
