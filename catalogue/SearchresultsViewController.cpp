/*
 * Runs the search results page. The word in the bar's field is searched in the type chosen on the
 * segmented control, and the service's pages go through m_pager into the title grid: a pull-down
 * loads the first page and a pull-up loads the next. Each network callback holds a QPointer to the
 * controller and returns at once if the page is gone. The pager's outcome says which refresh
 * control to stop, whether to report an error, and whether the grid reloads or inserts. While the
 * user types, a suggestion table fed by m_suggest covers the grid, and picking a suggestion, the
 * search button or the return key starts a new search.
 */
#include "catalogue/SearchresultsViewController.h"

#include "catalogue/KVRRateGate.h"

#include "service/KVRNetInterface.h"
#include "service/KVRVideoInfoModel.h"
#include "service/KVRsharedManger.h"

#include "platform/lists/TableViewCell.h"

namespace {
QString uid()
{
    // When the shared manager has no uid, an empty string is used, so requests still go out, just
    // with an empty user id.
    return KVRsharedManger::startManger()->Uid().value_or(QString());
}
} // namespace

SearchresultsViewController::SearchresultsViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

SearchresultsViewController::~SearchresultsViewController() = default;

void SearchresultsViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    setNavgtionView();
    // The pager is set to page 1 and the type to 0 (the first segment) before SubViews builds the
    // controls that start the first load.
    m_pager.setPagenumber(1);
    m_typenumber = 0;
    SubViews();
}

void SearchresultsViewController::setNavgtionView()
{
    const qreal w = view()->bounds().width();
    auto *button = new platform::Button(QRectF(0, 0, 40, 44));
    button->setTitle(QStringLiteral("搜索"));
    button->setFont(platform::systemFont(17));
    button->setTitleColor(Qt::white);
    button->addTarget([this](platform::Control *) { rightClick(); }, platform::TouchUpInside, this);
    navigationItem()->setRightBarButtonItems(
        {platform::BarButtonItem::fixedSpace(-10), new platform::BarButtonItem(button)});
    auto *titleView = new platform::View(QRectF(0, 0, w - 115, 30));
    m_searchField = new KVRSearchTextField(QRectF(0, 0, w - 115, 30), titleView);
    m_searchField->setAutoresizingMask(platform::FlexibleWidth);
    m_searchField->setDelegate(this);
    navigationItem()->setTitleView(titleView);
    m_searchField->Field()->resignFirstResponder();
    m_searchField->Field()->setText(m_searchString);
    // Matching m_searchedWord to the word the page opened with makes
    // KVRSearchFieldSearchValueChanged treat that word as already searched, so a notice outside
    // editing keeps the grid in view.
    m_searchedWord = m_searchString;
    m_searchField->vi()->setHidden(true);
}

void SearchresultsViewController::SubViews()
{
    const QRectF bounds = view()->bounds();
    const qreal w = bounds.width();
    m_segment = new KVRSengmentedControl(
        0, 0, w, {QStringLiteral("片名"), QStringLiteral("演员"), QStringLiteral("简介")}, 14, false, 60, this, view());
    m_segment->show();
    // The view is laid out here at the window's size; the navigation stack then gives it the
    // room below its bar. The banner keeps to the bottom and the grid takes the rest.
    m_AdvertisingView = new platform::View(QRectF(0, bounds.height() - kBannerHeight, w, kBannerHeight), view());
    m_AdvertisingView->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleTopMargin);
    // The grid starts at y 40 and ends kBannerHeight above the bottom, with item spacing 1: for a
    // 667-high view it runs from 40 to 617, 577 high.
    m_grid = std::make_unique<KVRTitleGrid>(QRectF(0, 40, w, bounds.height() - 40 - kBannerHeight), 1, view());
    m_grid->collectionView()->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    // The grid reads the pager's list through this callback at every count and cell, so it shows
    // m_pager.items() by reference and holds no copy of its own.
    m_grid->setItems([this]() -> const KVRTitleRecords & { return m_pager.items(); });
    m_grid->setOnTap(
        [this](std::shared_ptr<KVRVideoInfoModel> title) { KVRRateGate::openTitle(this, std::move(title)); });
    m_grid->collectionView()->show();

    auto *banner = new components::AdBannerView(components::adApplicationKey(), 1, this, 128, m_AdvertisingView);
    banner->setFrame(m_AdvertisingView->bounds());
    banner->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    banner->show();

    // The suggestion table is made last and at full size, so when shown it covers the segment, the
    // grid and the banner; showSuggestions also raises it.
    m_suggestTableview
        = new platform::TableView(QRectF(0, 0, w, bounds.height()), platform::TableViewStyle::Grouped, view());
    m_suggestTableview->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_suggestTableview->setBackgroundColor(Qt::white);
    m_suggestTableview->setDataSource(this);
    m_suggestTableview->setDelegate(this);
    m_suggestTableview->setHidden(true);

    // A pull on the header calls loadNewData and the footer calls loadMoreData; beginRefreshing on
    // the header runs the first search as soon as the page is built.
    m_header = platform::RefreshHeader::attach(m_grid->collectionView(), [this] { loadNewData(); });
    m_footer = platform::LoadMoreFooter::attach(m_grid->collectionView(), [this] { loadMoreData(); });
    m_header->beginRefreshing();
}

void SearchresultsViewController::loadNewData()
{
    // The word is read from the field when the request is made, not from m_searchedWord; the pager
    // supplies the request for a pull-down.
    searchDataWithText(m_searchField->Field()->text(), m_typenumber, m_pager.loadNewData());
}

void SearchresultsViewController::loadMoreData()
{
    searchDataWithText(m_searchField->Field()->text(), m_typenumber, m_pager.loadMoreData());
}

void SearchresultsViewController::searchDataWithText(const QString &text, qint64 type,
                                                     const KVRTitlePager::Request &request)
{
    // The reply can come after the page is closed; the QPointer is null then, and the callback
    // does nothing.
    QPointer<SearchresultsViewController> self(this);
    const QString typeText = QString::number(type);
    // The type index is sent as text in two parameters, next to a fixed "1"; request.page is the
    // page the pager chose.
    KVRNetInterface::startInterface()->getSerachWithUid(
        uid(), text, typeText, typeText, QStringLiteral("1"), request.page,
        [self, request](bool success, const KVRTitleList &reply, const OptionalText &message) {
            if (!self)
                return;
            // onReply decides whether this answer still counts: an answer to a search made before
            // changeChoice() comes back with applied false and changes nothing, not even the
            // refresh controls.
            const KVRTitlePager::Outcome outcome = self->m_pager.onReply(request, success, reply, message);
            if (!outcome.applied)
                return;
            if (outcome.stopHeader && self->m_header)
                self->m_header->endRefreshing();
            if (outcome.stopFooter && self->m_footer)
                self->m_footer->endRefreshing();
            if (outcome.error) {
                self->showError(*outcome.error);
                return;
            }
            // A first page replaces the list and reloads the grid; a later page inserts only its
            // new items, starting at outcome.firstNew.
            if (outcome.replaced)
                self->m_grid->showReplaced();
            else
                self->m_grid->showAppended(outcome.firstNew, outcome.added);
            // An empty list after a successful answer shows the no-more message; a failed answer
            // has already returned above.
            if (self->m_pager.items().empty())
                self->showError(QStringLiteral("没有更多了"));
        });
}

// Starts again from page 1 with an empty grid; answers to earlier searches are dropped.
void SearchresultsViewController::newSearch()
{
    m_searchedWord = m_searchField->Field()->text();
    // changeChoice comes first, so any answer still on its way for the old word or type is
    // ignored; then the list is emptied and the grid reloaded blank.
    m_pager.changeChoice();
    m_pager.clear();
    m_grid->showReplaced();
    // A pull-up that is still running is stopped here, because its answer will be dropped and
    // would never end it.
    if (m_footer && m_footer->isRefreshing())
        m_footer->endRefreshing();
    // If the header is already spinning, the request is sent directly instead of starting the
    // header a second time.
    if (m_header->isRefreshing())
        loadNewData();
    else
        m_header->beginRefreshing();
}

void SearchresultsViewController::hySegmentedControlSelectAtIndex(qint64 index, KVRSengmentedControl *)
{
    segmentClick(index);
}

void SearchresultsViewController::segmentClick(qint64 index)
{
    // Only the three segments 0 to 2 are search types; any other index is ignored and the current
    // results stay.
    if (index < 0 || index > 2)
        return;
    m_typenumber = index;
    newSearch();
}

void SearchresultsViewController::rightClick()
{
    // The word is searched for before editing ends, so the end of editing leaves the grid.
    if (!m_searchField->Field()->text().isEmpty())
        m_searchedWord = m_searchField->Field()->text();
    m_searchField->Field()->resignFirstResponder();
    // With an empty field, a prompt is shown and no search starts; the previous results remain in
    // the grid.
    if (m_searchField->Field()->text().isEmpty()) {
        showSuccess(QStringLiteral("请输入内容搜索！"));
        return;
    }
    showSuggestions(false);
    newSearch();
}

bool SearchresultsViewController::KVRSearchFieldTextFieldShouldReturn(KVRSearchTextField *, platform::TextField *)
{
    rightClick();
    return true;
}

void SearchresultsViewController::showSuggestions(bool shown)
{
    // The table and the grid are never shown together; showing the table also brings it to the
    // front over the banner and the segment.
    m_suggestTableview->setHidden(!shown);
    m_grid->collectionView()->setHidden(shown);
    if (shown)
        m_suggestTableview->raise();
}

void SearchresultsViewController::KVRSearchFieldSearchValueChanged(KVRSearchTextField *field, platform::TextField *text)
{
    // Every editing notice counts, the start of editing too: tapping into the field that holds
    // the searched word shows the suggestions for it. Only the end of the editing that has just
    // started a search for the field's word (the return key) leaves the grid in view.
    if (!text->isEditing() && text->text() == m_searchedWord) {
        field->vi()->setHidden(!text->text().isEmpty());
        return;
    }
    // A non-empty word asks the service only when it differs from the last word asked, so repeated
    // notices for the same text send one request.
    if (!text->text().isEmpty()) {
        field->vi()->setHidden(true);
        if (text->text() != m_lastAsked)
            getSuggestSearchWithKey(text->text());
        showSuggestions(true);
    } else {
        // Clearing the field hides the suggestions and forgets the last word asked, so typing that
        // word again asks again.
        field->vi()->setHidden(false);
        showSuggestions(false);
        m_lastAsked.clear();
    }
}

void SearchresultsViewController::KVRSearchFieldClearClik(KVRSearchTextField *, platform::Button *)
{
    showSuggestions(false);
    m_lastAsked.clear();
}

void SearchresultsViewController::getSuggestSearchWithKey(const QString &key)
{
    // m_lastAsked is set before the request goes out, so notices for the same text that arrive
    // while it is pending ask nothing more.
    m_lastAsked = key;
    m_suggest.asked();
    m_suggestTableview->reloadData();
    QPointer<SearchresultsViewController> self(this);
    KVRNetInterface::startInterface()->getSuggestSearchWithUid(
        uid(), key, QStringLiteral("1"), QStringLiteral("1"),
        [self, key](bool success, const QJsonObject &reply, const OptionalText &) {
            // A failed answer leaves the current suggestions as they are.
            if (!self || !success)
                return;
            // answer() gets the word that was asked and the field's current text, and the table
            // reloads only when it returns true.
            if (self->m_suggest.answer(key, self->m_searchField->Field()->text(), KVRSuggestions::wordsOf(reply)))
                self->m_suggestTableview->reloadData();
        });
}

int SearchresultsViewController::numberOfRows(platform::TableView *, int)
{
    return int(m_suggest.words().size());
}

platform::TableViewCell *SearchresultsViewController::cellForRow(platform::TableView *tableView,
                                                                 const platform::IndexPath &path)
{
    // Cells are reused by the identifier "cell"; when none is free, a new Value1 cell is made.
    platform::TableViewCell *cell = tableView->dequeueReusableCell(QStringLiteral("cell"));
    if (!cell)
        cell = new platform::TableViewCell(platform::TableViewCellStyle::Value1, QStringLiteral("cell"));
    if (path.row < m_suggest.words().size())
        cell->textLabel()->setText(m_suggest.words().at(path.row));
    return cell;
}

void SearchresultsViewController::didSelectRow(platform::TableView *, const platform::IndexPath &path)
{
    if (path.row >= m_suggest.words().size())
        return;
    const QString word = m_suggest.words().at(path.row);
    // With m_lastAsked set to the picked word, a change notice for that word asks for no
    // suggestions before rightClick searches it.
    m_lastAsked = word;
    m_searchField->Field()->setText(word);
    rightClick();
}

void SearchresultsViewController::adBannerDidRemoveAd(components::AdBannerView *)
{
    // Without an ad, the container shrinks to 0.1 high at its old bottom edge and the grid
    // stretches down to it: a container at 617 to 667 becomes 666.9 to 667, and a grid starting at
    // 40 becomes 626.9 high.
    const QRectF frame = m_AdvertisingView->frame();
    m_AdvertisingView->setFrame(QRectF(frame.x(), frame.bottom() - 0.1, frame.width(), 0.1));
    // The grid reaches down to what is left of the container, as the search screen's list does.
    platform::CollectionView *grid = m_grid->collectionView();
    grid->setFrame(QRectF(0, grid->frame().top(), frame.width(), frame.bottom() - 0.1 - grid->frame().top()));
}
