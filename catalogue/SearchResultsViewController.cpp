#include "catalogue/SearchResultsViewController.h"

#include "catalogue/RateGate.h"

#include "service/KVRVideoInfoModel.h"

SearchResultsViewController::SearchResultsViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_session(new SearchSession([this] { return m_searchField ? m_searchField->Field()->text() : QString(); }, this))
{
    bindSession();
}

void SearchResultsViewController::bindSession()
{
    TitleListFeed *results = m_session->results();
    connect(results, &TitleListFeed::headerEnded, this, [this] {
        if (m_header)
            m_header->endRefreshing();
    });
    connect(results, &TitleListFeed::footerEnded, this, [this] {
        if (m_footer)
            m_footer->endRefreshing();
    });
    connect(results, &TitleListFeed::failed, this, &SearchResultsViewController::showError);
    connect(results, &TitleListFeed::replaced, this, [this] {
        if (m_grid)
            m_grid->showReplaced();
    });
    connect(results, &TitleListFeed::appended, this, [this](int first, int count) {
        if (m_grid)
            m_grid->showAppended(first, count);
    });
    connect(results, &TitleListFeed::answered, this, [this] {
        if (m_session->results()->items().empty())
            showError(QStringLiteral("没有更多了"));
    });
}

SearchResultsViewController::~SearchResultsViewController() = default;

void SearchResultsViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    setNavigationView();
    m_session->results()->setPageNumber(1);
    SubViews();
}

void SearchResultsViewController::setNavigationView()
{
    m_searchField = KVRSearchTextField::installInNavigationBar(this, this, [this] { rightClick(); });
    m_searchField->Field()->resignFirstResponder();
    m_searchField->Field()->setText(m_searchString);
    m_searchedWord = m_searchString;
    m_searchField->vi()->setHidden(true);
}

void SearchResultsViewController::SubViews()
{
    const QRectF bounds = view()->bounds();
    const qreal w = bounds.width();
    m_segment = new KVRSegmentedControl(
        0, 0, w, {QStringLiteral("片名"), QStringLiteral("演员"), QStringLiteral("简介")}, 14, false, 60, this, view());
    m_segment->show();
    // The view is laid out here at the window's size; the navigation stack then gives it the
    // room below its bar. The banner keeps to the bottom and the grid takes the rest.
    m_AdvertisingView = new platform::View(QRectF(0, bounds.height() - kBannerHeight, w, kBannerHeight), view());
    m_AdvertisingView->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleTopMargin);
    m_grid = std::make_unique<TitleGrid>(QRectF(0, 40, w, bounds.height() - 40 - kBannerHeight), 1, view());
    m_grid->collectionView()->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_grid->setItems([this]() -> const TitleRecords & { return m_session->results()->items(); });
    m_grid->setOnTap([this](std::shared_ptr<KVRVideoInfoModel> title) { RateGate::openTitle(this, std::move(title)); });
    m_grid->collectionView()->show();

    auto *banner = new components::AdBannerView(components::adApplicationKey(), 1, this, 128, m_AdvertisingView);
    banner->setFrame(m_AdvertisingView->bounds());
    banner->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    banner->show();

    m_suggestTableview = new SearchSuggestionPanel(QRectF(0, 0, w, bounds.height()), m_session, view());
    connect(m_suggestTableview, &SearchSuggestionPanel::picked, this, &SearchResultsViewController::pickSuggestion);

    m_header = platform::RefreshHeader::attach(m_grid->collectionView(), [this] { loadNewData(); });
    m_footer = platform::LoadMoreFooter::attach(m_grid->collectionView(), [this] { loadMoreData(); });
    m_header->beginRefreshing();
}

void SearchResultsViewController::loadNewData()
{
    m_session->results()->loadNewData();
}

void SearchResultsViewController::loadMoreData()
{
    m_session->results()->loadMoreData();
}

// Starts again from page 1 with an empty grid; answers to earlier searches are dropped.
void SearchResultsViewController::newSearch(qint64 type)
{
    m_searchedWord = m_searchField->Field()->text();
    m_session->newSearch(type);
    m_header->restart(m_footer);
}

void SearchResultsViewController::hySegmentedControlSelectAtIndex(qint64 index, KVRSegmentedControl *)
{
    segmentClick(index);
}

void SearchResultsViewController::segmentClick(qint64 index)
{
    if (index < 0 || index > 2)
        return;
    newSearch(index);
}

void SearchResultsViewController::rightClick()
{
    // The word is searched for before editing ends, so the end of editing leaves the grid.
    if (!m_searchField->Field()->text().isEmpty())
        m_searchedWord = m_searchField->Field()->text();
    m_searchField->Field()->resignFirstResponder();
    if (m_searchField->Field()->text().isEmpty()) {
        showSuccess(QStringLiteral("请输入内容搜索！"));
        return;
    }
    showSuggestions(false);
    newSearch(m_session->type());
}

bool SearchResultsViewController::KVRSearchFieldTextFieldShouldReturn(KVRSearchTextField *, platform::TextField *)
{
    rightClick();
    return true;
}

void SearchResultsViewController::showSuggestions(bool shown)
{
    m_suggestTableview->setHidden(!shown);
    m_grid->collectionView()->setHidden(shown);
    if (shown)
        m_suggestTableview->raise();
}

void SearchResultsViewController::KVRSearchFieldSearchValueChanged(KVRSearchTextField *field, platform::TextField *text)
{
    // Every editing notice counts, the start of editing too: tapping into the field that holds
    // the searched word shows the suggestions for it. Only the end of the editing that has just
    // started a search for the field's word (the return key) leaves the grid in view.
    if (!text->isEditing() && text->text() == m_searchedWord) {
        field->vi()->setHidden(!text->text().isEmpty());
        return;
    }
    if (!text->text().isEmpty()) {
        field->vi()->setHidden(true);
        m_session->typed();
        showSuggestions(true);
    } else {
        field->vi()->setHidden(false);
        showSuggestions(false);
        m_session->typed();
    }
}

void SearchResultsViewController::KVRSearchFieldClearClick(KVRSearchTextField *, platform::Button *)
{
    showSuggestions(false);
    m_session->forgetAsked();
}

void SearchResultsViewController::pickSuggestion(const QString &word)
{
    m_session->setAsked(word);
    m_searchField->Field()->setText(word);
    rightClick();
}

void SearchResultsViewController::adBannerDidRemoveAd(components::AdBannerView *)
{
    const QRectF frame = m_AdvertisingView->frame();
    m_AdvertisingView->setFrame(QRectF(frame.x(), frame.bottom() - 0.1, frame.width(), 0.1));
    // The grid reaches down to what is left of the container, as the search screen's list does.
    platform::CollectionView *grid = m_grid->collectionView();
    grid->setFrame(QRectF(0, grid->frame().top(), frame.width(), frame.bottom() - 0.1 - grid->frame().top()));
}
