/*
 * Builds the categories tab: a table whose header is a non-scrolling grid of channels and whose
 * footer is a heading over a non-scrolling grid of hot sub-categories. Both grids are sized from
 * their item counts and resized and reloaded when the CategoriesFeed signals a change. The
 * navigation bar carries a search button showing a random hot word; tapping it opens the search
 * page. Tapping a grid item opens the category page for that channel, or for the hot type's parent
 * with the child preselected. A pull-down header drives the feed's refresh, and the network status
 * shows or hides a prompt that moves the table down 40 points.
 */
#include "catalogue/ClassifyViewController.h"

#include "catalogue/ClassDetailsViewController.h"
#include "catalogue/SearchViewController.h"

#include "shell/ApplicationSlots.h"
#include "shell/PictureLoading.h"

#include "service/AppSettings.h"
#include "service/KVRSharedManager.h"

#include "resources/Images.h"

#include "platform/lists/TableViewCell.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <QRandomGenerator>

#include <cmath>

namespace {
const QColor kBlue(46, 148, 220);
} // namespace

// A channel: its icon over its name in a square.
class KVRClassHeaderCollectionViewCell : public platform::CollectionViewCell
{
public:
    explicit KVRClassHeaderCollectionViewCell(qreal width)
        : platform::CollectionViewCell(QStringLiteral("KVRClassHeeaderCollectionViewCell"))
    {
        // Three squares and four 1-point gaps fill a row: on a 375-wide screen each square is (375
        // - 4) / 3 = 123.67.
        const qreal s = (width - 4) / 3;
        view = new platform::View(QRectF(0, 0, s, s), contentView());
        view->setBackgroundColor(Qt::white);
        // The icon takes the middle three fifths of the square, a sixth down from the top, and the
        // name sits right under it, a quarter of the square tall.
        imageview = new platform::ImageView(QRectF(s / 5, s / 6, 3 * s / 5, 3 * s / 5), view);
        imageview->setContentMode(platform::ContentMode::ScaleAspectFill);
        imageview->setClipsToBounds(true);
        titleLabel = new platform::Label(QRectF(0, s / 6 + 3 * s / 5, s, s / 4), view);
        titleLabel->setTextAlignment(platform::TextAlignment::Center);
        titleLabel->setFont(platform::systemFont(16));
    }
    platform::View *view;
    platform::ImageView *imageview;
    platform::Label *titleLabel;
};

// A hot sub-category: "parent-child" in a rounded outline.
class KVRClassFooterCollectionViewCell : public platform::CollectionViewCell
{
public:
    explicit KVRClassFooterCollectionViewCell(qreal width)
        : platform::CollectionViewCell(QStringLiteral("KVRClassFooterCollectionViewCell"))
    {
        // Three cells plus five 5-point insets and gaps make 25 points: at 375 wide a cell is
        // 116.67 wide by 116.67 * 20 / 53 = 44.03 tall.
        const qreal c = (width - 25) / 3;
        const qreal d = c * 20 / 53;
        view = new platform::View(QRectF(0, 0, c, d), contentView());
        name = new platform::Label(QRectF(0, 3, c - 4, d - 6), view);
        name->setTextAlignment(platform::TextAlignment::Center);
        name->setFont(platform::systemFont(14));
        name->setTextColor(kBlue);
        name->setClipsToBounds(true);
        name->setBorderWidth(1);
        name->setBorderColor(QColor(209, 209, 209));
        // The label is inset 3 points top and bottom, and its corner radius is half its height, so
        // its ends are fully round.
        name->setCornerRadius((d - 6) / 2);
    }
    platform::View *view;
    platform::Label *name;
};

ClassifyViewController::ClassifyViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_feed(new CategoriesFeed(this))
{
    // Connections are made in the constructor, before viewDidLoad starts the first refresh, so
    // none of its signals is missed.
    bindFeed();
}

void ClassifyViewController::bindFeed()
{
    connect(m_feed, &CategoriesFeed::failed, this, &ClassifyViewController::showError);
    connect(m_feed, &CategoriesFeed::refreshEnded, this, [this] {
        if (m_header)
            m_header->endRefreshing();
    });
    connect(m_feed, &CategoriesFeed::channelsChanged, this, &ClassifyViewController::reloadHeader);
    connect(m_feed, &CategoriesFeed::hotTypesChanged, this, &ClassifyViewController::reloadFooter);
    connect(m_feed, &CategoriesFeed::hotWordsChanged, this, [this] {
        // Each new hot-word list puts a fresh random word in the search field, when the button
        // exists.
        if (m_buttonRight && m_feed->hotWords())
            m_buttonRight->Field()->setText(searchRom(*m_feed->hotWords()));
    });
}

ClassifyViewController::~ClassifyViewController() = default;

qreal ClassifyViewController::headerHeightFor(qint64 n, qreal w)
{
    const qreal s = (w - 4) / 3;
    // Full rows of squares plus 1 point, plus one more when the last row is partial: 7 channels at
    // 375 wide give 3 * 123.67 + 1 + 1 = 373.
    return std::ceil(n / 3.0) * s + 1 + (n % 3 != 0 ? 1 : 0);
}

qreal ClassifyViewController::hotGridHeightFor(qint64 m, qreal w)
{
    const qreal c = (w - 25) / 3;
    const qreal d = c * 20 / 53;
    // Each row takes its cell height plus 5 points: 4 hot types at 375 wide make 2 rows of 49.03,
    // that is 98.06.
    return std::ceil(m / 3.0) * (d + 5);
}

qreal ClassifyViewController::footerHeightFor(qint64 m, qreal w)
{
    // Adds the heading strip and margin: 6 hot types add 43 to the grid height, 7 add 39.
    return hotGridHeightFor(m, w) + (m % 3 == 0 ? 43 : 39);
}

QString ClassifyViewController::searchRom(const QStringList &words)
{
    if (words.isEmpty())
        return QStringLiteral("搜索");
    // An empty list gives the fallback text; otherwise a 32-bit random number modulo the count
    // picks the word, for example 7 mod 3 = index 1.
    return words.at(int(QRandomGenerator::global()->generate() % quint32(words.size())));
}

void ClassifyViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    const QRectF bounds = view()->bounds();
    m_tableview = new platform::TableView(bounds, platform::TableViewStyle::Plain, view());
    m_tableview->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_tableview->setDataSource(this);
    m_tableview->setDelegate(this);
    // The current network status is applied at once, then this screen registers itself with the
    // application for later status changes.
    networkStatusChanged(KVRSharedManager::startManger()->NetworkStatus());
    if (ApplicationSlots *app = ApplicationSlots::current())
        app->setNetDelegateClass(this);
    buildNavigation();
    buildGrids();
}

void ClassifyViewController::viewWillAppear(bool animated)
{
    KVRBaseViewController::viewWillAppear(animated);
    // Each time the tab reappears, the search field shows another random hot word.
    if (m_feed->hotWords() && m_buttonRight)
        m_buttonRight->Field()->setText(searchRom(*m_feed->hotWords()));
}

void ClassifyViewController::buildNavigation()
{
    const qreal w = view()->bounds().width();
    // A near zero-size title view leaves the bar with no visible title.
    navigationItem()->setTitleView(new platform::View(QRectF(0, 0, 0.01, 0.01)));
    auto *logo = new platform::ImageView;
    logo->setImage(resources::image(QStringLiteral("tou")));
    logo->sizeToFit();
    navigationItem()->setLeftBarButtonItems(
        {platform::BarButtonItem::fixedSpace(-10), new platform::BarButtonItem(logo)});
    m_buttonRight = new KVRSearchButton(QRectF(10, 0, w / 2 - 30, 30));
    new platform::TapGestureRecognizer(m_buttonRight, [this](platform::GestureRecognizer *) { RightClick(); });
    // The search button is placed in the bar only when the download switch is on, but it is built
    // and given hot-word text either way.
    if (AppSettings::isDownloadSwitchOn())
        navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(m_buttonRight));
    // restore runs here, before buildGrids reads channels and hotTypes to size the grids.
    m_feed->restore();
    if (m_feed->hotWords() && !m_feed->hotWords()->isEmpty())
        m_buttonRight->Field()->setText(searchRom(*m_feed->hotWords()));
}

void ClassifyViewController::buildGrids()
{
    const qreal w = view()->bounds().width();
    view()->setBackgroundColor(Qt::white);
    m_tableview->setBackgroundColor(Qt::white);
    // The counts come from restored data; without a cache both grids start empty and are resized
    // when the first reply signals.
    m_numberCollectionOne = m_feed->channels() ? m_feed->channels()->size() : 0;
    m_numberCollectionTwo = m_feed->hotTypes() ? m_feed->hotTypes()->size() : 0;

    const qreal s = (w - 4) / 3;
    platform::FlowLayout one;
    one.setItemSize(QSizeF(s, s));
    one.setMinimumLineSpacing(1);
    one.setMinimumInteritemSpacing(1);
    one.setSectionInset({1, 1, 1, 1});
    const qreal h1 = headerHeightFor(m_numberCollectionOne, w);
    m_headerView = new platform::View(QRectF(0, 0, w, h1));
    m_headerView->setBackgroundColor(Qt::white);
    m_collectionViewOne = new platform::CollectionView(QRectF(0, 0, w, h1), one, m_headerView);
    m_collectionViewOne->registerCell(QStringLiteral("KVRClassHeeaderCollectionViewCell"),
                                      [w] { return new KVRClassHeaderCollectionViewCell(w); });

    const qreal c = (w - 25) / 3;
    platform::FlowLayout two;
    two.setItemSize(QSizeF(c, c * 20 / 53));
    two.setMinimumLineSpacing(5);
    two.setMinimumInteritemSpacing(5);
    two.setSectionInset({5, 5, 5, 5});
    m_footerView = new platform::View(QRectF(0, 0, w, footerHeightFor(m_numberCollectionTwo, w)));
    m_footerView->setBackgroundColor(Qt::white);
    auto *strip = new platform::View(QRectF(0, 0, w, 40), m_footerView);
    strip->setBackgroundColor(Qt::white);
    auto *heading = new platform::Label(QRectF(0, 20, w, 20), strip);
    heading->setText(QStringLiteral("热门频道"));
    heading->setBackgroundColor(Qt::white);
    heading->setTextAlignment(platform::TextAlignment::Center);
    heading->setFont(platform::systemFont(12));
    heading->setTextColor(kBlue);
    m_collectionViewTwo
        = new platform::CollectionView(QRectF(0, 40, w, hotGridHeightFor(m_numberCollectionTwo, w)), two, m_footerView);
    m_collectionViewTwo->registerCell(QStringLiteral("KVRClassFooterCollectionViewCell"),
                                      [w] { return new KVRClassFooterCollectionViewCell(w); });
    // Scrolling is off in both grids, which are laid out whole inside the table, and the table
    // does the scrolling; this controller is data source and delegate of both.
    for (platform::CollectionView *grid : {m_collectionViewOne, m_collectionViewTwo}) {
        grid->setScrollEnabled(false);
        grid->setBackgroundColor(Qt::white);
        grid->setDataSource(this);
        grid->setDelegate(this);
    }
    m_tableview->setTableHeaderView(m_headerView);
    m_tableview->setTableFooterView(m_footerView);

    m_header = platform::RefreshHeader::attach(m_tableview, [this] { loadNewData(); });
    // The header is put into its refreshing state right after the cached grids are laid out; its
    // handler, loadNewData, is what asks the feed.
    m_header->beginRefreshing();
}

void ClassifyViewController::loadNewData()
{
    m_feed->refresh();
}

void ClassifyViewController::reloadHeader()
{
    const qreal w = view()->bounds().width();
    m_numberCollectionOne = m_feed->channels() ? m_feed->channels()->size() : 0;
    const qreal h1 = headerHeightFor(m_numberCollectionOne, w);
    m_collectionViewOne->setFrame(QRectF(0, 0, w, h1));
    m_headerView->setFrame(QRectF(0, 0, w, h1));
    // The header view is handed to the table again after its frame changes, so the table takes the
    // new height.
    m_tableview->setTableHeaderView(m_headerView);
    m_collectionViewOne->reloadData();
}

void ClassifyViewController::reloadFooter()
{
    const qreal w = view()->bounds().width();
    m_numberCollectionTwo = m_feed->hotTypes() ? m_feed->hotTypes()->size() : 0;
    m_collectionViewTwo->setFrame(QRectF(0, 40, w, hotGridHeightFor(m_numberCollectionTwo, w)));
    m_footerView->setFrame(QRectF(0, 0, w, footerHeightFor(m_numberCollectionTwo, w)));
    m_tableview->setTableFooterView(m_footerView);
    m_collectionViewTwo->reloadData();
}

platform::TableViewCell *ClassifyViewController::cellForRow(platform::TableView *, const platform::IndexPath &)
{
    auto *cell = new platform::TableViewCell(platform::TableViewCellStyle::Default, QStringLiteral("cell"));
    cell->textLabel()->setText(QStringLiteral("热门明星"));
    cell->textLabel()->setFont(platform::systemFont(12));
    return cell;
}

int ClassifyViewController::numberOfItems(platform::CollectionView *grid, int)
{
    // Any grid other than the channel grid is treated as the hot grid.
    if (grid == m_collectionViewOne)
        return int(m_numberCollectionOne);
    return int(m_numberCollectionTwo);
}

platform::CollectionViewCell *ClassifyViewController::cellForItem(platform::CollectionView *grid,
                                                                  const platform::IndexPath &path)
{
    if (grid == m_collectionViewOne) {
        auto *cell = static_cast<KVRClassHeaderCollectionViewCell *>(
            grid->dequeueReusableCell(QStringLiteral("KVRClassHeeaderCollectionViewCell"), path));
        const auto &channels = m_feed->channels();
        const std::shared_ptr<VideoTypeModel> channel
            = channels && path.item() < channels->size() ? channels->at(path.item()) : nullptr;
        PictureLoading::setKvrImageWithURL(cell->imageview, channel ? channel->Icon() : std::nullopt, QPixmap());
        cell->titleLabel->setText(channel ? channel->Name().value_or(QString()) : QString());
        return cell;
    }
    auto *cell = static_cast<KVRClassFooterCollectionViewCell *>(
        grid->dequeueReusableCell(QStringLiteral("KVRClassFooterCollectionViewCell"), path));
    const auto &hotTypes = m_feed->hotTypes();
    const std::shared_ptr<VideoTypeModel> hot
        = hotTypes && path.item() < hotTypes->size() ? hotTypes->at(path.item()) : nullptr;
    // The hot cell shows the parent's Name, a hyphen and the child's Name; a record without a
    // parent shows "-" followed by the child's name.
    const QJsonObject parent = hot ? hot->Parent().value_or(QJsonObject()) : QJsonObject();
    cell->name->setText(QStringLiteral("%1-%2").arg(ReplyValue::textAt(parent, "Name").value_or(QString()),
                                                    hot ? hot->Name().value_or(QString()) : QString()));
    return cell;
}

void ClassifyViewController::didSelectItem(platform::CollectionView *grid, const platform::IndexPath &path)
{
    // Deselects first, so the item does not stay highlighted even when no page is pushed.
    grid->deselectItem(path, false);
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *page = new ClassDetailsViewController;
    page->setClassEnum(0);
    // A channel opens on itself; a hot type opens on its parent category, with the child's Id as
    // ContentsId so that child is shown first.
    if (grid == m_collectionViewOne) {
        const auto &channels = m_feed->channels();
        if (!channels || path.item() >= channels->size()) {
            // The page is created before the index check, so it is deleted when the item is no
            // longer in the list.
            delete page;
            return;
        }
        const VideoTypeModel &channel = *channels->at(path.item());
        page->setCategoryTitle(channel.Name().value_or(QString()));
        page->setId(channel.Id().value_or(QString()));
    } else {
        const auto &hotTypes = m_feed->hotTypes();
        if (!hotTypes || path.item() >= hotTypes->size()) {
            delete page;
            return;
        }
        const VideoTypeModel &type = *hotTypes->at(path.item());
        const QJsonObject parent = type.Parent().value_or(QJsonObject());
        page->setCategoryTitle(ReplyValue::textAt(parent, "Name").value_or(QString()));
        page->setId(ReplyValue::textAt(parent, "Id").value_or(QString()));
        page->setContentsId(type.Id().value_or(QString()));
    }
    navigation->pushViewController(page, true);
}

void ClassifyViewController::RightClick()
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *search = new SearchViewController;
    // The search starts from the field's current text: the chosen hot word, or the fallback text.
    search->setSearchString(m_buttonRight->Field()->text());
    navigation->pushViewController(search, true);
}

void ClassifyViewController::networkStatusChanged(qint64 status)
{
    // Statuses other than 1, 2 and 3 change nothing; the prompt view is created on the first
    // status that is handled.
    if (status != 1 && status != 2 && status != 3)
        return;
    if (!m_promptsview)
        m_promptsview = new KVRPromptsView(QRectF());
    if (status == 1) {
        // Status 1 shows the no-network prompt and moves the table 40 points down; 2 and 3 remove
        // the prompt and put the table back at the top.
        setTop(40);
        m_promptsview->show(QStringLiteral("当前网络不可用！"), view());
    } else {
        setTop(0);
        m_promptsview->remove();
    }
}

void ClassifyViewController::setTop(qreal top)
{
    m_top = top;
    // Before viewDidLoad has made the table, only m_top is stored.
    if (m_tableview) {
        const QRectF bounds = view()->bounds();
        m_tableview->setFrame(QRectF(0, top, bounds.width(), bounds.height() - top));
    }
}

void ClassifyViewController::updateNet(AppNetworkStatus status)
{
    // Later network changes come here and get the same handling as the status read in viewDidLoad.
    networkStatusChanged(status);
}
