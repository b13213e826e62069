/*
 * Declares the screen that lists the titles found for a word and lets the user search again. It
 * acts as delegate for its search field, its segmented control of search types and its ad banner.
 * Typing and return in the field, a tap on a segment and the banner's removal all arrive as
 * overridden calls on this class. The accessors hand out the subviews it builds. The session is
 * the shared source of titles and suggestions, and the title grid owns the collection view that
 * shows them.
 */
#pragma once

#include "catalogue/KVRSearchTextField.h"
#include "catalogue/SearchSession.h"
#include "catalogue/SearchSuggestionPanel.h"
#include "catalogue/TitleGrid.h"

#include "shell/KVRBaseViewController.h"
#include "shell/KVRSegmentedControl.h"

#include "components/ads/Ads.h"

#include "platform/lists/PullToRefresh.h"
#include "platform/lists/TableView.h"

#include <QPointer>

#include <memory>

// The titles found for a word, page by page, in one of three search types. The field in the
// bar searches again (not recorded in the history) with the same suggestions as the search
// screen; the session (SearchSession) holds the titles and the suggestions.
class SearchResultsViewController : public KVRBaseViewController,
                                    public KVRSearchTextFieldDelegate,
                                    public KVRSegmentedControlDelegate,
                                    public components::AdBannerDelegate
{
    Q_OBJECT
public:
    explicit SearchResultsViewController(QObject *parent = nullptr);
    ~SearchResultsViewController() override;

    QString searchString() const { return m_searchString; }
    void setSearchString(const QString &word) { m_searchString = word; }

    SearchSession *session() const { return m_session; }
    KVRSearchTextField *searchField() const { return m_searchField; }
    KVRSegmentedControl *segment() const { return m_segment; }
    // Null until the grid exists, since the collection view belongs to the grid.
    platform::CollectionView *collview() const { return m_grid ? m_grid->collectionView() : nullptr; }
    SearchSuggestionPanel *suggestTableview() const { return m_suggestTableview; }
    platform::View *AdvertisingView() const { return m_AdvertisingView; }
    platform::RefreshHeader *refreshHeader() const { return m_header; }
    platform::LoadMoreFooter *loadMoreFooter() const { return m_footer; }

    void loadNewData();
    void loadMoreData();
    void segmentClick(qint64 index);
    void rightClick();

    void hySegmentedControlSelectAtIndex(qint64 index, KVRSegmentedControl *segmented) override;
    void KVRSearchFieldSearchValueChanged(KVRSearchTextField *field, platform::TextField *text) override;
    bool KVRSearchFieldTextFieldShouldReturn(KVRSearchTextField *field, platform::TextField *text) override;
    void KVRSearchFieldClearClick(KVRSearchTextField *field, platform::Button *button) override;
    // Modal views from the ad banner are presented over this controller.
    platform::ViewController *viewControllerForPresentingModalView() override { return this; }
    void adBannerDidRemoveAd(components::AdBannerView *) override;

    static constexpr qreal kBannerHeight = 50;

protected:
    void viewDidLoad() override;

private:
    void setNavigationView();
    void SubViews();
    void bindSession();
    void newSearch(qint64 type);
    void showSuggestions(bool shown);
    void pickSuggestion(const QString &word);

    QString m_searchString;
    SearchSession *m_session;
    QString m_searchedWord; // the field's text when the search shown was started
    KVRSearchTextField *m_searchField = nullptr;
    KVRSegmentedControl *m_segment = nullptr;
    // Owned here: the grid and its collection view go away with the controller.
    std::unique_ptr<TitleGrid> m_grid;
    platform::View *m_AdvertisingView = nullptr;
    SearchSuggestionPanel *m_suggestTableview = nullptr;
    // These QPointer fields read as null once the header or footer is destroyed, so check them
    // before use.
    QPointer<platform::RefreshHeader> m_header;
    QPointer<platform::LoadMoreFooter> m_footer;
};
