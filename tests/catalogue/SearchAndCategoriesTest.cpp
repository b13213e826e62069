/*
 * Tests the catalogue's search history, search and categories layout arithmetic, and suggestion
 * matching as plain functions, then drives the search, results and categories screens against the
 * local catalogue service through ScreenFixture. The screen tests check requests through
 * received(), wait for answers with waitUntil or waitForAnswers, and step the virtual clock with
 * t::advance so that queued history work and navigation transitions run. Every file the tests read
 * or write lives under CORVANTA_HOME, which the fixture, or the test itself, points at a fresh
 * temporary directory.
 */
#include "ScreenFixture.h"

#include "tests/support/SharedValuePlist.h"

#include "catalogue/CacheArchive.h"
#include "catalogue/ClassDetailsViewController.h"
#include "catalogue/ClassifyViewController.h"
#include "catalogue/SearchModel.h"
#include "catalogue/SearchResultsViewController.h"
#include "catalogue/SearchSession.h"
#include "catalogue/SearchViewController.h"

#include "service/AppSettings.h"

#include "platform/foundation/PropertyList.h"

#include <QFile>
#include <QLineEdit>
#include <QThreadPool>

namespace t = platform::testing;

// The history's ten-word rule: each row records a word into a stored list (absent: no file).
TEST(SearchHistory, TheTenWordRuleAsATable)
{
    // Ten words fill the history to its cap, so the rows that start from this list exercise the
    // full case.
    const QStringList ten = {"w0", "w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9"};
    struct Row
    {
        const char *what;
        std::optional<QStringList> stored;
        std::optional<QString> word;
        QStringList after;
        bool written;
    };
    // In the full rows the oldest word, w0, sits first: a new word or w0 itself drops it and
    // appends at the end, giving w1..w9 plus the word, while w5 leaves the list as it is and
    // writes nothing.
    const Row rows[] = {
        {"no file, reading", std::nullopt, std::nullopt, {}, true},
        {"no file, a word", std::nullopt, QStringLiteral("a"), {"a"}, true},
        {"a new word", QStringList {"a", "b"}, QStringLiteral("c"), {"a", "b", "c"}, true},
        {"a stored word is not moved", QStringList {"a", "b", "c"}, QStringLiteral("a"), {"a", "b", "c"}, false},
        {"full: a new word drops the oldest", ten, QStringLiteral("new"), QStringList(ten.mid(1)) << "new", true},
        {"full: a stored word other than the oldest writes nothing", ten, QStringLiteral("w5"), ten.mid(1), false},
        {"full: the oldest becomes the newest", ten, QStringLiteral("w0"), QStringList(ten.mid(1)) << "w0", true},
        {"reading only", ten, std::nullopt, ten, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const SearchHistory::Step step = SearchHistory::record(row.stored, row.word);
        // The write flag is compared only for rows that expect a write or record a word, so
        // "reading only" checks neither the flag nor the list.
        if (row.written || row.word) {
            EXPECT_EQ(step.write, row.written);
        }
        // The list is compared only where a write is expected; rows that write nothing still carry
        // an after value, but it is never checked.
        if (row.written) {
            EXPECT_EQ(step.list, row.after);
        }
    }
}

TEST(SearchHistory, TheFileKeepsTenWordsOldestFirstAndAnUnreadableFileIsLeftAlone)
{
    QTemporaryDir home;
    qputenv("CORVANTA_HOME", home.path().toUtf8());
    // Reading with no file returns an empty list, and the next line shows that it also leaves a
    // file behind.
    EXPECT_TRUE(SearchHistory::writeAndReadHistorySearchToFile(std::nullopt).isEmpty());
    EXPECT_TRUE(QFile::exists(SearchHistory::path())); // created holding an empty list
    // Twelve words into a cap of ten drops 词0 and 词1, so the file should run from 词2 to 词11,
    // oldest first.
    for (int i = 0; i < 12; ++i)
        SearchHistory::writeAndReadHistorySearchToFile(QStringLiteral("词%1").arg(i));
    const auto stored = platform::PropertyList::readList(SearchHistory::path());
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 10);
    EXPECT_EQ(stored->first().toString(), QStringLiteral("词2"));
    EXPECT_EQ(stored->last().toString(), QStringLiteral("词11"));

    // Bytes that are not a property list: the call must return empty and leave these exact bytes
    // in place rather than overwrite them.
    QFile broken(SearchHistory::path());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a list");
    broken.close();
    EXPECT_TRUE(SearchHistory::writeAndReadHistorySearchToFile(QStringLiteral("x")).isEmpty());
    QFile again(SearchHistory::path());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("not a list"));
    SearchHistory::deleteFile();
    EXPECT_FALSE(QFile::exists(SearchHistory::path()));

    // A file whose words all refer to one long text would expand far beyond its size: refused
    // unread, and left alone like any unreadable one.
    const QByteArray expanding = sharedValuePlist(false);
    QFile shared(SearchHistory::path());
    ASSERT_TRUE(shared.open(QIODevice::WriteOnly));
    shared.write(expanding);
    shared.close();
    EXPECT_TRUE(SearchHistory::writeAndReadHistorySearchToFile(QStringLiteral("x")).isEmpty());
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    EXPECT_EQ(shared.readAll(), expanding);
}

TEST(SearchLayout, HeaderHeightsForOddAndEvenHistoryCounts)
{
    struct Row
    {
        qint64 hot, history;
        bool relaid;
        qreal header;
    };
    // The expected heights follow rows of two words, 40 each: 5 hot words take 3 rows and 3
    // history words take 2, so (3+2)*40, plus 69 for an odd history count, 76 for an even one, or
    // 62 before any answer.
    const Row rows[] = {
        {9, 5, false, (5 + 3) * 40 + 62}, // before any answer
        {5, 3, true, (3 + 2) * 40 + 69}, // odd history count
        {5, 4, true, (3 + 2) * 40 + 76}, // even
        {5, 0, true, 3 * 40 + 76}, // empty history counts as even
        {0, 1, true, 1 * 40 + 69},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SearchLayout::headerHeight(row.hot, row.history, row.relaid), row.header)
            << row.hot << " " << row.history;
    // The hot grid of five words is 121 before the relayout and 128 after it.
    EXPECT_EQ(SearchLayout::hotGridHeight(5, false), 121);
    EXPECT_EQ(SearchLayout::hotGridHeight(5, true), 128);
    // Ten items at width 375 make four rows, each the guessed item height plus 5, with 35 added.
    EXPECT_EQ(SearchLayout::footerHeight(10, 375), 4 * (SearchLayout::guessItemHeight(375) + 5) + 35);
}

// answer takes the text the answer was asked for, the text shown now and the words; it accepts
// only when the two texts match, and a refused answer leaves the stored words untouched.
TEST(SearchSuggestions, OnlyTheAnswerForTheCurrentTextIsShown)
{
    SearchSuggestions s;
    s.asked();
    EXPECT_FALSE(s.answer("长", "长河", {"长城"})); // a late answer for older text
    EXPECT_TRUE(s.words().isEmpty());
    EXPECT_TRUE(s.answer("长河", "长河", {"长河往事"}));
    EXPECT_EQ(s.words(), QStringList {"长河往事"});
    EXPECT_FALSE(s.answer("长", "长河", {"长城"}));
    EXPECT_EQ(s.words(), QStringList {"长河往事"});
}

namespace {
class SearchScreens : public ScreenFixture
{};
} // namespace

TEST_F(SearchScreens, TypingShowsSuggestionsForTheTextAndClearingBringsThePageBack)
{
    auto *search = new SearchViewController;
    search->setSearchString(QStringLiteral("星河"));
    show(search);
    ASSERT_TRUE(waitUntil(
        [&] { return !search->refreshHeader()->isRefreshing() && !search->session()->hotWords().isEmpty(); }));
    // The word set before showing becomes the field's placeholder rather than its text.
    EXPECT_EQ(search->searchField()->Field()->placeholder(), QStringLiteral("星河"));
    // Once the hot words have arrived, the header must have the relaid height for the screen's own
    // two counts.
    EXPECT_EQ(search->headerView()->frame().height(),
              SearchLayout::headerHeight(search->number1(), search->number2(), true));

    // Two answers on their way: whichever comes last, the words are those of the text shown.
    t::typeText(search->searchField()->Field(), QStringLiteral("长"));
    t::typeText(search->searchField()->Field(), QStringLiteral("河"));
    // While text is typed, the suggestion table replaces the page's table.
    EXPECT_FALSE(search->suggestTableview()->isHidden());
    EXPECT_TRUE(search->tableview()->isHidden());
    EXPECT_TRUE(search->searchField()->vi()->isHidden());
    // Two suggestSearch requests went out, one each for 长 and 长河; the wait ends once both were
    // received and some words are shown.
    ASSERT_TRUE(waitForAnswers("suggestSearch", 2, [&] { return !search->session()->suggestions().isEmpty(); }));
    // The extra event turns let the other answer land too, so the check holds whichever answer
    // comes last.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (const QString &word : search->session()->suggestions())
        EXPECT_TRUE(word.startsWith(QStringLiteral("长河"))) << word.toStdString();

    // Clearing the field hides the suggestions and shows the page again.
    search->searchField()->clearClicked();
    EXPECT_TRUE(search->suggestTableview()->isHidden());
    EXPECT_FALSE(search->tableview()->isHidden());
}

// A history file of 100,000 words (not written here) shows its newest ten, as one the screen
// wrote would; a word searched then keeps ten in the file.
TEST_F(SearchScreens, AnOverlongHistoryShowsItsNewestTenWords)
{
    // The file is written straight through PropertyList, far past the ten words the history's own
    // writes would keep.
    QVariantList words;
    for (int i = 0; i < 100000; ++i)
        words << QStringLiteral("词%1").arg(i);
    ASSERT_TRUE(platform::PropertyList::write(SearchHistory::path(), words));
    auto *search = new SearchViewController;
    show(search);
    ASSERT_TRUE(waitUntil([&] { return !search->refreshHeader()->isRefreshing(); }));
    QStringList newest;
    for (int i = 99990; i < 100000; ++i)
        newest << QStringLiteral("词%1").arg(i);
    EXPECT_EQ(search->session()->history(), newest);
    EXPECT_EQ(search->collectionView2()->numberOfItems(0), 10);

    // One recorded word brings the overlong file back to ten entries.
    SearchHistory::writeAndReadHistorySearchToFile(QStringLiteral("新词"));
    EXPECT_EQ(platform::PropertyList::readList(SearchHistory::path())->size(), 10);
}

// The screens read, record and remove the history on its queue, never on the caller's turn,
// each after what was asked before it; a removal wins over a read still under way.
TEST_F(SearchScreens, TheHistoryIsReadOnItsQueueAfterWhatWasAskedBefore)
{
    ASSERT_TRUE(platform::PropertyList::write(SearchHistory::path(), QVariantList {"甲", "乙"}));
    SearchSession session([] { return QString(); });
    int changes = 0;
    QObject::connect(&session, &SearchSession::historyChanged, [&] { ++changes; });
    // readHistory only queues the read, so the list stays empty and no signal fires until the
    // clock is advanced.
    session.readHistory();
    EXPECT_TRUE(session.history().isEmpty());
    EXPECT_EQ(changes, 0);
    t::advance(0);
    EXPECT_EQ(session.history(), (QStringList {"甲", "乙"}));
    EXPECT_EQ(changes, 1);

    // The record and the read are queued in that order, so the read already sees 丙.
    session.record(QStringLiteral("丙"));
    session.readHistory();
    t::advance(0);
    EXPECT_EQ(session.history(), (QStringList {"甲", "乙", "丙"}));

    // The read is queued before the clear, yet the history ends empty and the file removed;
    // changes totals every historyChanged signal across all three rounds.
    session.readHistory();
    session.clearHistory();
    t::advance(0);
    EXPECT_TRUE(session.history().isEmpty());
    EXPECT_FALSE(QFile::exists(SearchHistory::path()));
    EXPECT_EQ(changes, 3);
}

TEST_F(SearchScreens, SearchingRecordsTheWordAndResultsPagePerType)
{
    auto *search = new SearchViewController;
    search->setSearchString(QStringLiteral("星"));
    show(search);
    ASSERT_TRUE(waitUntil([&] { return !search->refreshHeader()->isRefreshing(); }));
    // An empty field searches the placeholder word and records it.
    search->rightClick();
    t::advance(platform::NavigationController::TransitionMs + 50);
    auto *results = qobject_cast<SearchResultsViewController *>(stack->topViewController());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(SearchHistory::writeAndReadHistorySearchToFile(std::nullopt), QStringList {"星"});
    EXPECT_EQ(results->searchField()->Field()->text(), QStringLiteral("星"));
    EXPECT_TRUE(results->searchField()->vi()->isHidden());
    // The field sits between the back item and the search button, its clear button inside it.
    platform::NavigationBar *bar = stack->navigationBar();
    // Maps a widget's origin into the bar's coordinates so that widgets in different parents can
    // be compared.
    auto inBar = [bar](QWidget *w) { return QRectF(QRect(w->mapTo(bar, QPoint(0, 0)), w->size())); };
    const QRectF field = inBar(results->searchField());
    ASSERT_EQ(bar->leftWidgets().size(), 1);
    ASSERT_EQ(bar->rightWidgets().size(), 1);
    EXPECT_GT(field.left(), inBar(bar->leftWidgets().first()).right());
    EXPECT_LT(field.right(), inBar(bar->rightWidgets().first()).left());
    EXPECT_TRUE(field.contains(inBar(results->searchField()->clearBtn())));
    ASSERT_TRUE(waitUntil([&] { return !results->refreshHeader()->isRefreshing(); }));
    auto searches = received("search");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].at("Type"), "0");
    EXPECT_EQ(searches[0].at("VideoType"), "0");
    EXPECT_EQ(searches[0].at("Page"), "1");
    EXPECT_EQ(searches[0].at("Key"), "星");
    // After the first page, pageNumber names the next page to ask for, which is 2.
    const qsizetype first = results->session()->results()->items().size();
    EXPECT_GT(first, 0);
    EXPECT_EQ(results->session()->results()->pageNumber(), 2);

    // A pull-up asks page 2 (the word has fewer titles: nothing is added, the counter grows).
    results->loadMoreFooter()->beginRefreshing();
    ASSERT_TRUE(waitUntil([&] { return !results->loadMoreFooter()->isRefreshing(); }));
    EXPECT_EQ(received("search").back().at("Page"), "2");
    EXPECT_EQ(results->session()->results()->pageNumber(), 3);

    // Another type starts again from page 1; a word with no titles says so.
    results->segment()->changeSegmentedControlWithIndex(2);
    EXPECT_EQ(results->session()->results()->items().size(), 0);
    ASSERT_TRUE(waitUntil([&] { return !results->refreshHeader()->isRefreshing(); }));
    EXPECT_EQ(received("search").back().at("Type"), "2");
    EXPECT_EQ(received("search").back().at("Page"), "1");
    // A word with no titles keeps Type 2 and shows the error pop-up 没有更多了.
    results->searchField()->Field()->setText(QStringLiteral("没有这个词"));
    results->rightClick();
    ASSERT_TRUE(waitUntil([&] { return !results->refreshHeader()->isRefreshing(); }));
    EXPECT_EQ(results->session()->results()->items().size(), 0);
    EXPECT_EQ(errorPopup(), QStringLiteral("没有更多了"));
    EXPECT_EQ(received("search").back().at("Type"), "2");

    // An empty field: a notice and no request; searches here are not recorded.
    const size_t sent = received("search").size();
    results->searchField()->Field()->setText(QString());
    results->rightClick();
    EXPECT_EQ(popup(platform::ProgressDisplay::Mode::Success), QStringLiteral("请输入内容搜索！"));
    t::advance(100);
    EXPECT_EQ(received("search").size(), sent);
    EXPECT_EQ(SearchHistory::writeAndReadHistorySearchToFile(std::nullopt), QStringList {"星"});
}

// Tapping into the results field that holds the searched word is an editing notice like any
// other: the suggestions for the word replace the grid; a search from the return key brings
// the grid back.
TEST_F(SearchScreens, EditingStartOnTheResultsFieldShowsSuggestionsForItsWord)
{
    auto *results = new SearchResultsViewController;
    results->setSearchString(QStringLiteral("长河"));
    show(results);
    ASSERT_TRUE(waitUntil([&] { return !results->refreshHeader()->isRefreshing(); }));
    // A word set before showing sends a search but no suggestion request.
    EXPECT_TRUE(received("suggestSearch").empty());
    EXPECT_TRUE(results->suggestTableview()->isHidden());

    // Tapping into the field counts as the start of editing: the suggestions replace the grid, and
    // one suggestSearch is sent for the field's word.
    t::tap(results->searchField()->Field());
    ASSERT_TRUE(results->searchField()->Field()->isEditing());
    EXPECT_FALSE(results->suggestTableview()->isHidden());
    EXPECT_TRUE(results->collview()->isHidden());
    ASSERT_TRUE(waitForAnswers("suggestSearch", 1, [&] { return !results->session()->suggestions().isEmpty(); }));
    EXPECT_EQ(received("suggestSearch").front().at("Key"), "长河");

    const size_t searches = received("search").size();
    // Return searches the word once more and brings the grid back without asking for suggestions
    // again.
    t::typeReturn(results->searchField()->Field()->editor());
    EXPECT_TRUE(results->suggestTableview()->isHidden());
    EXPECT_FALSE(results->collview()->isHidden());
    ASSERT_TRUE(waitUntil([&] { return !results->refreshHeader()->isRefreshing(); }));
    EXPECT_EQ(received("search").size(), searches + 1);
    EXPECT_EQ(received("suggestSearch").size(), 1u);
}

TEST(ClassifyLayout, GridHeights)
{
    // The cell side at width 375 is (375-4)/3; ten items need four rows, 4*s+2, and nine need
    // three, 3*s+1, with zero items giving 1.
    const qreal s = (375 - 4) / 3.0;
    EXPECT_EQ(ClassifyViewController::headerHeightFor(0, 375), 1);
    EXPECT_EQ(ClassifyViewController::headerHeightFor(10, 375), 4 * s + 2);
    EXPECT_EQ(ClassifyViewController::headerHeightFor(9, 375), 3 * s + 1);
    EXPECT_EQ(ClassifyViewController::footerHeightFor(0, 375), 43);
    EXPECT_EQ(ClassifyViewController::footerHeightFor(4, 375), ClassifyViewController::hotGridHeightFor(4, 375) + 39);
    // searchRom gives 搜索 for an empty list and the first word otherwise.
    EXPECT_EQ(ClassifyViewController::searchRom({}), QStringLiteral("搜索"));
    EXPECT_EQ(ClassifyViewController::searchRom({"一"}), QStringLiteral("一"));
}

TEST_F(SearchScreens, CategoriesTabShowsCachedGridsRefreshesThemAndOpensCategoryPages)
{
    AppSettings::setText(SettingsKey::IOSDownLoad, QStringLiteral("1"));
    QJsonArray cached;
    for (int i = 0; i < 10; ++i)
        cached.append(QJsonObject {{"Id", QString::number(i)}, {"Name", QStringLiteral("频道%1").arg(i)}});
    // Ten cached channels size the header before any answer arrives, and the cached hot word fills
    // the field.
    ASSERT_TRUE(CacheArchive::write("channelFile.plist", cached));
    ASSERT_TRUE(CacheArchive::write("HOTSEARCH.plist", QJsonArray {"缓存词"}));
    auto *tab = new ClassifyViewController;
    show(tab);
    EXPECT_EQ(tab->headerView()->frame().height(), ClassifyViewController::headerHeightFor(10, 375));
    EXPECT_EQ(tab->footerView()->frame().height(), 43);
    EXPECT_EQ(tab->buttonRight()->Field()->text(), QStringLiteral("缓存词"));
    ASSERT_TRUE(
        waitUntil([&] { return !tab->refreshHeader()->isRefreshing() && tab->feed()->hotWords()->size() > 1; }));
    // The service's eight channels replace the ten cached ones.
    ASSERT_TRUE(waitUntil([&] { return tab->feed()->channels()->size() == 8; }));
    // The archives are written on the global thread pool, so the test waits for it before reading
    // them back.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)); // the archive writes
    EXPECT_EQ(CacheArchive::readArray("channelFile.plist")->size(), 8);
    EXPECT_EQ(CacheArchive::readArray("hotStartsFile.plist")->size(), tab->feed()->hotTypes()->size());
    EXPECT_EQ(tab->footerView()->frame().height(),
              ClassifyViewController::footerHeightFor(tab->feed()->hotTypes()->size(), 375));

    // A hot type opens its parent with the child chosen.
    tab->collectionViewTwo()->tapItem(platform::IndexPath::forItem(1, 0));
    t::advance(platform::NavigationController::TransitionMs + 50);
    auto *page = qobject_cast<ClassDetailsViewController *>(stack->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->categoryTitle(), QStringLiteral("电视剧"));
    EXPECT_EQ(page->Id(), QStringLiteral("2"));
    EXPECT_EQ(page->ContentsId(), QStringLiteral("201"));

    // No network: the bar over the list.
    tab->updateNet(NetworkNone);
    EXPECT_EQ(tab->top(), 40);
    tab->updateNet(NetworkUnknown);
    EXPECT_EQ(tab->top(), 40);
    tab->updateNet(NetworkWiFi);
    EXPECT_EQ(tab->top(), 0);
}

// Stored lists of a hundred thousand channels and hot types: the tab lays out the first
// kMaxGridItems of each (every item of its grids has a cell and loads a picture).
TEST_F(SearchScreens, CategoriesTabTakesInABoundedNumberOfChannelsAndHotTypes)
{
    // A hundred thousand cached entries in each list.
    QJsonArray channels, hotTypes;
    for (int i = 0; i < 100000; ++i) {
        channels.append(QJsonObject {{"Id", QString::number(i)}, {"Name", QStringLiteral("频道%1").arg(i)}});
        hotTypes.append(QJsonObject {{"Type", QJsonObject {{"Id", QString::number(i)}, {"Name", "类"}}}});
    }
    ASSERT_TRUE(CacheArchive::write("channelFile.plist", channels));
    ASSERT_TRUE(CacheArchive::write("hotStartsFile.plist", hotTypes));
    // The service's own lists (eight channels) wait until the test ends.
    for (const char *method : {"getClass", "getHotType"})
        server.setFault(method, corvanta::server::Fault {corvanta::server::FaultKind::Held});
    auto *tab = new ClassifyViewController;
    show(tab);
    ASSERT_TRUE(tab->feed()->channels().has_value());
    ASSERT_TRUE(tab->feed()->hotTypes().has_value());
    EXPECT_EQ(tab->feed()->channels()->size(), ClassifyViewController::kMaxGridItems);
    EXPECT_EQ(tab->feed()->hotTypes()->size(), ClassifyViewController::kMaxGridItems);
    // The last kept Id is kMaxGridItems-1, so the tab keeps the first kMaxGridItems in their
    // stored order.
    EXPECT_EQ(tab->feed()->channels()->last()->Id(), QString::number(ClassifyViewController::kMaxGridItems - 1));
    EXPECT_EQ(tab->headerView()->frame().height(),
              ClassifyViewController::headerHeightFor(ClassifyViewController::kMaxGridItems, 375));
    EXPECT_EQ(tab->collectionViewOne()->numberOfItems(0), ClassifyViewController::kMaxGridItems);
}
