/*
 * Builds the search screen: a table view whose header holds a grid of hot words and a grid of past
 * searches, and whose footer holds a grid of guessed titles. A suggestion panel replaces the table
 * while text is typed, and an ad banner runs along the bottom. The shared session fetches
 * everything; its signals update cached counts, redo the header or footer frames and reload the
 * matching grid. Every way of starting a search, whether from the field, a picked suggestion or a
 * tapped word, ends in searchControl, which records the word and pushes a results screen.
 */
#include "catalogue/SearchViewController.h"

#include "catalogue/RateGate.h"
#include "catalogue/SearchResultsViewController.h"
#include "catalogue/TitleGrid.h"
#include "catalogue/TitlePager.h"

#include "shell/KVRRecommendCollectionCell.h"

#include "service/KVRVideoInfoModel.h"

#include "platform/lists/TableViewCell.h"
#include "platform/ui/NavigationController.h"

namespace {
const QColor kBlue(46, 148, 220);
const QColor kGrey238(238, 238, 238);
// Cell identifiers, one per word grid, registered with the cell factories in buildSections.
const char *kHotCell = "SearchHotCollectionViewCell";
const char *kOldCell = "SearchOldCollectionViewCell";

// A word cell: one label over the cell; the hot cell gives it a rounded grey border.
class WordCell : public platform::CollectionViewCell
{
public:
    WordCell(const QString &identifier, bool rounded)
        : platform::CollectionViewCell(identifier)
    {
        setBackgroundColor(Qt::white);
        m_title = new platform::Label(contentView());
        m_title->setFont(platform::systemFont(14));
        m_title->setTextAlignment(platform::TextAlignment::Center);
        m_title->setTextColor(QColor(60, 60, 60));
        if (rounded) {
            m_title->setClipsToBounds(true);
            m_title->setBorderWidth(1);
            m_title->setBorderColor(QColor(209, 209, 209));
            m_title->setCornerRadius(15);
        }
    }
    platform::Label *title() const { return m_title; }
    void layoutSubviews() override
    {
        platform::CollectionViewCell::layoutSubviews();
        // The label keeps a 10-point margin left and right and 5 above and below, so the rounded
        // border sits inside the cell.
        m_title->setFrame(bounds().adjusted(10, 5, -10, -5));
    }

private:
    platform::Label *m_title;
};

platform::FlowLayout wordLayout(qreal w)
{
    platform::FlowLayout layout;
    layout.setItemSize(QSizeF((w - 3) / 2, 40));
    layout.setMinimumLineSpacing(1);
    layout.setMinimumInteritemSpacing(1);
    layout.setSectionInset({1, 1, 1, 1});
    return layout;
}
} // namespace

SearchViewController::SearchViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_session(new SearchSession([this] { return m_searchField ? m_searchField->Field()->text() : QString(); }, this))
{
    bindSession();
}

void SearchViewController::bindSession()
{
    connect(m_session, &SearchSession::failed, this, &SearchViewController::showError);
    connect(m_session, &SearchSession::hotWordsChanged, this, [this] {
        // Counts are cached for numberOfItems and the layout; the header is redone before the
        // reload so the grid already has its new height.
        m_number1 = m_session->hotWords().size();
        m_relaid = true;
        layoutHeader();
        m_collectionView1->reloadData();
    });
    connect(m_session, &SearchSession::historyChanged, this, [this] {
        m_number2 = m_session->history().size();
        m_relaid = true;
        layoutHeader();
        m_collectionView2->reloadData();
    });
    connect(m_session, &SearchSession::guessesChanged, this, [this] {
        m_number3 = qint64(m_session->guesses().size());
        layoutFooter();
        m_collectionView3->reloadData();
    });
    connect(m_session, &SearchSession::startPageEnded, this, [this] {
        // Ends the pull-down only if the refresh header still exists.
        if (m_header)
            m_header->endRefreshing();
    });
}

SearchViewController::~SearchViewController() = default;

void SearchViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    setNavigationView();
    buildSections();
}

void SearchViewController::viewWillAppear(bool animated)
{
    KVRBaseViewController::viewWillAppear(animated);
    // The table exists only after viewDidLoad; each return to this screen reads the history again,
    // so a word just searched shows up.
    if (m_tableview)
        getOldSearch();
}

void SearchViewController::setNavigationView()
{
    platform::Button *button = nullptr;
    m_searchField = KVRSearchTextField::installInNavigationBar(
        this, this, [this] { rightClick(); }, &button);
    m_searchCancelRight = button;
    // A non-empty search string becomes the placeholder, which rightClick and searchControl search
    // for when the field is empty.
    if (!m_searchString.isEmpty())
        m_searchField->Field()->setPlaceholder(m_searchString);
}

void SearchViewController::buildSections()
{
    const QRectF bounds = view()->bounds();
    const qreal w = bounds.width();
    view()->setBackgroundColor(kGrey238);
    // The view is laid out here at the window's size; the navigation stack then gives it the
    // room below its bar. The banner keeps to the bottom and the list takes the rest.
    m_AdvertisingView = new platform::View(QRectF(0, bounds.height() - kBannerHeight, w, kBannerHeight), view());
    m_AdvertisingView->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleTopMargin);
    m_tableview = new platform::TableView(QRectF(0, 0, w, bounds.height() - kBannerHeight),
                                          platform::TableViewStyle::Plain, view());
    m_tableview->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_tableview->setBackgroundColor(kGrey238);
    m_tableview->setDataSource(this);

    m_headerView = new platform::View(QRectF(0, 0, w, 0));
    m_headerView->setBackgroundColor(kGrey238);
    auto label = [&](const QString &text, const QRectF &frame, QWidget *parent) {
        auto *l = new platform::Label(frame, parent);
        l->setText(text);
        l->setFont(platform::systemFont(12));
        l->setTextColor(kBlue);
        return l;
    };
    m_header1 = label(QStringLiteral("热门搜索"), QRectF(10, 1, w - 10, 30), m_headerView);
    // The hot grid starts at y 31, under the 30-point label at y 1; its height and everything
    // below it are set by layoutHeader.
    m_collectionView1 = new platform::CollectionView(QRectF(0, 31, w, 0), wordLayout(w), m_headerView);
    m_header2 = label(QStringLiteral("历史搜索"), QRectF(10, 0, w / 2 - 10, 30), m_headerView);
    m_headerDeleteB = new platform::Button(QRectF(w / 2, 0, w / 2 - 20, 30), m_headerView);
    m_headerDeleteB->setTitle(QStringLiteral("清空历史"));
    m_headerDeleteB->setTitleColor(kBlue);
    m_headerDeleteB->setFont(platform::systemFont(12));
    m_headerDeleteB->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Right);
    m_headerDeleteB->addTarget([this](platform::Control *) { DeleteOldClick(); }, platform::TouchUpInside, this);
    m_collectionView2 = new platform::CollectionView(QRectF(0, 0, w, 0), wordLayout(w), m_headerView);

    m_footerView = new platform::View(QRectF(0, 0, w, 0));
    m_footerView->setBackgroundColor(kGrey238);
    m_header3 = label(QStringLiteral("猜你喜欢"), QRectF(10, 0, w - 10, 30), m_footerView);
    platform::FlowLayout guess = TitleGrid::layoutFor(w, 5);
    guess.setMinimumLineSpacing(5);
    m_collectionView3 = new platform::CollectionView(QRectF(0, 32, w, 0), guess, m_footerView);
    m_collectionView3->setBackgroundColor(kGrey238);

    // None of the grids scrolls: each is sized to its content and the table scrolls them all
    // together.
    for (platform::CollectionView *grid : {m_collectionView1, m_collectionView2, m_collectionView3}) {
        grid->setScrollEnabled(false);
        if (grid != m_collectionView3)
            grid->setBackgroundColor(Qt::white);
        grid->setDataSource(this);
        grid->setDelegate(this);
    }
    m_collectionView1->registerCell(kHotCell, [] { return new WordCell(kHotCell, true); });
    m_collectionView2->registerCell(kOldCell, [] { return new WordCell(kOldCell, false); });
    m_collectionView3->registerCell(TitleGrid::kCellIdentifier,
                                    [] { return new KVRRecommendCollectionCell(TitleGrid::kCellIdentifier); });
    // First layout with zero counts, before any answer.
    layoutHeader();
    layoutFooter();

    // The panel covers the whole view, banner included, and starts hidden; showSuggestions swaps
    // it with the table.
    m_suggestTableview = new SearchSuggestionPanel(QRectF(0, 0, w, bounds.height()), m_session, view());
    connect(m_suggestTableview, &SearchSuggestionPanel::picked, this, &SearchViewController::pickSuggestion);

    auto *banner = new components::AdBannerView(components::adApplicationKey(), 1, this, 128, m_AdvertisingView);
    banner->setFrame(m_AdvertisingView->bounds());
    banner->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    banner->show();

    // Pulling the table down calls loadNewData; the header starts in the refreshing state and
    // startPageEnded ends it.
    m_header = platform::RefreshHeader::attach(m_tableview, [this] { loadNewData(); });
    m_header->beginRefreshing();
}

void SearchViewController::layoutHeader()
{
    const qreal w = view()->bounds().width();
    // Stacks the sections: with a hot grid 121 high, the history label and clear button sit at y
    // 152 and the history grid at y 182. Setting the header view again lets the table take its new
    // height.
    const qreal hot = SearchLayout::hotGridHeight(m_number1, m_relaid);
    m_collectionView1->setFrame(QRectF(0, 31, w, hot));
    const qreal below = 31 + hot;
    m_header2->setFrame(QRectF(10, below, w / 2 - 10, 30));
    m_headerDeleteB->setFrame(QRectF(w / 2, below, w / 2 - 20, 30));
    m_collectionView2->setFrame(QRectF(0, below + 30, w, SearchLayout::historyGridHeight(m_number2)));
    m_headerView->setFrame(QRectF(0, 0, w, SearchLayout::headerHeight(m_number1, m_number2, m_relaid)));
    m_tableview->setTableHeaderView(m_headerView);
}

void SearchViewController::layoutFooter()
{
    const qreal w = view()->bounds().width();
    // The guess grid sits at y 32, under its label; the footer view is set again for the same
    // reason as the header.
    m_collectionView3->setFrame(QRectF(0, 32, w, SearchLayout::guessGridHeight(m_number3, w)));
    m_footerView->setFrame(QRectF(0, 0, w, SearchLayout::footerHeight(m_number3, w)));
    m_tableview->setTableFooterView(m_footerView);
}

void SearchViewController::loadNewData()
{
    m_session->loadStartPage();
    // A pull-down also reads the history again.
    getOldSearch();
}

void SearchViewController::getOldSearch()
{
    m_session->readHistory();
}

void SearchViewController::DeleteOldClick()
{
    m_session->clearHistory();
}

void SearchViewController::rightClick()
{
    const QString text = m_searchField->Field()->text();
    // Searches when either the field's text or its placeholder is non-empty; with both empty the
    // tap does nothing.
    if (!text.isEmpty() || !m_searchField->Field()->placeholder().isEmpty())
        searchControl(text);
}

void SearchViewController::searchControl(const QString &word)
{
    m_searchField->Field()->resignFirstResponder();
    auto *results = new SearchResultsViewController;
    // An empty field searches the placeholder; otherwise the given word is searched, recorded in
    // the history and shown on the new screen.
    const QString searched = m_searchField->Field()->text().isEmpty() ? m_searchField->Field()->placeholder() : word;
    results->setSearchString(searched);
    m_session->record(searched);
    // Without a navigation controller the new screen is released instead of being shown.
    if (platform::NavigationController *navigation = navigationController())
        navigation->pushViewController(results, true);
    else
        results->deleteLater();
}

void SearchViewController::showSuggestions(bool shown)
{
    m_suggestTableview->setHidden(!shown);
    m_tableview->setHidden(shown);
    // Raised so the panel sits above its sibling views.
    if (shown)
        m_suggestTableview->raise();
}

void SearchViewController::KVRSearchFieldSearchValueChanged(KVRSearchTextField *field, platform::TextField *text)
{
    // Any text shows the suggestions in place of the list; an empty field brings the list back.
    if (!text->text().isEmpty()) {
        field->vi()->setHidden(true);
        showSuggestions(true);
    } else {
        field->vi()->setHidden(false);
        showSuggestions(false);
    }
    // The session decides from the field's current text whether to ask for suggestions.
    m_session->typed();
}

bool SearchViewController::KVRSearchFieldTextFieldShouldReturn(KVRSearchTextField *, platform::TextField *text)
{
    // Unlike rightClick, the return key does nothing on an empty field even when a placeholder is
    // set; it always returns true.
    if (!text->text().isEmpty())
        searchControl(text->text());
    return true;
}

void SearchViewController::KVRSearchFieldClearClick(KVRSearchTextField *, platform::Button *)
{
    showSuggestions(false);
    // Forgotten so that typing the same text again asks for suggestions anew.
    m_session->forgetAsked();
}

void SearchViewController::pickSuggestion(const QString &word)
{
    m_searchField->Field()->setText(word);
    // Marked as asked so a later typed() with this same text sends no new request.
    m_session->setAsked(word);
    searchControl(m_searchField->Field()->text());
}

int SearchViewController::numberOfItems(platform::CollectionView *grid, int)
{
    if (grid == m_collectionView1)
        return int(m_number1);
    // The history count is read live from the session, while the hot words and guesses use the
    // cached counts.
    if (grid == m_collectionView2)
        return int(m_session->history().size());
    return int(m_number3);
}

platform::CollectionViewCell *SearchViewController::cellForItem(platform::CollectionView *grid,
                                                                const platform::IndexPath &path)
{
    if (grid == m_collectionView3) {
        auto *cell
            = static_cast<KVRRecommendCollectionCell *>(grid->dequeueReusableCell(TitleGrid::kCellIdentifier, path));
        // Until the guesses arrive the grid shows blank tiles.
        const TitleRecords &guesses = m_session->guesses();
        // A negative or out-of-range item gets null, which gives the blank tile.
        const bool known = path.item() >= 0 && size_t(path.item()) < guesses.size();
        if (cell && cell->collectionView())
            cell->collectionView()->setDataVideoInfoWithInfo(known ? guesses[size_t(path.item())] : nullptr);
        return cell;
    }
    const bool hot = grid == m_collectionView1;
    auto *cell = static_cast<WordCell *>(grid->dequeueReusableCell(hot ? kHotCell : kOldCell, path));
    const QStringList &words = hot ? m_session->hotWords() : m_session->history();
    // Items past the word list get empty text.
    if (cell)
        cell->title()->setText(path.item() < words.size() ? words.at(path.item()) : QString());
    return cell;
}

void SearchViewController::didSelectItem(platform::CollectionView *grid, const platform::IndexPath &path)
{
    grid->deselectItem(path, false);
    m_searchField->Field()->resignFirstResponder();
    if (grid == m_collectionView3) {
        const TitleRecords &guesses = m_session->guesses();
        if (path.item() >= 0 && size_t(path.item()) < guesses.size())
            RateGate::openTitle(this, guesses[size_t(path.item())]->copy());
        return;
    }
    const QStringList &words = grid == m_collectionView1 ? m_session->hotWords() : m_session->history();
    if (path.item() >= words.size())
        return; // a blank cell before the answer
    // A tapped word fills the field and is searched as if typed.
    m_searchField->Field()->setText(words.at(path.item()));
    m_searchField->vi()->setHidden(true);
    searchControl(m_searchField->Field()->text());
}

void SearchViewController::adBannerDidRemoveAd(components::AdBannerView *)
{
    const QRectF frame = m_AdvertisingView->frame();
    // The banner shrinks to 0.1 high at its old bottom edge and the table grows to fill the rest:
    // with a view 600 high, the banner spans 599.9 to 600.
    m_AdvertisingView->setFrame(QRectF(frame.x(), frame.bottom() - 0.1, frame.width(), 0.1));
    m_tableview->setFrame(QRectF(0, 0, frame.width(), view()->bounds().height() - 0.1));
}
