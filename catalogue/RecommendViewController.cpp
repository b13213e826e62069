/*
 * Builds and drives the home tab's root screen. HomeFeed holds the home's data and runs its
 * requests, and bindFeed turns each feed signal into an update of one widget. viewDidLoad sets up
 * the banners, the navigation bar and the list with its carousels and footer, restores the
 * archived home, and starts a pull-down refresh whose replies come back as feed signals. Taps go
 * to the feed, which turns a row, tile or page index into a HomeScreenModel::Action. perform then
 * hands that action to the HomeRouter. The screen also handles the disclaimer cover, its refusal
 * alert and the fade before quitting.
 */
#include "catalogue/RecommendViewController.h"

#include "resources/Images.h"
#include "service/AppSettings.h"
#include "service/KVRHomeVideoModel.h"
#include "service/KVRSharedManager.h"
#include "shell/ApplicationSlots.h"
#include "shell/KVRViewMovie.h"

#include "platform/lists/PullToRefresh.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextInput.h"

#include <QEvent>

const QColor RecommendViewController::kGrey238(238, 238, 238);

namespace {

// Length of the window fade in milliseconds before the router quits the application after a
// refusal.
constexpr int kQuitFadeMs = 700;

// Appends every record's picture in order, absent ones included, so a carousel page's index is its
// record's index in the feed when adTap or promotionTap gets it.
template <class Record> QList<OptionalText> picturesOf(const QList<Record> &records)
{
    QList<OptionalText> pictures;
    pictures.reserve(records.size());
    for (const Record &record : records)
        pictures.append(record.picture);
    return pictures;
}

} // namespace

RecommendViewController::RecommendViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_feed(new HomeFeed(this))
    , m_router(std::make_unique<HomeRouter>())
{
    // Connected in the constructor, before any widget exists. The carousel, list and disclaimer
    // handlers check their QPointer first, so a change that arrives with no widget is skipped.
    bindFeed();
}

void RecommendViewController::bindFeed()
{
    connect(m_feed, &HomeFeed::failed, this, &RecommendViewController::showError);
    connect(m_feed, &HomeFeed::refreshEnded, this, &RecommendViewController::endRefreshing);
    connect(m_feed, &HomeFeed::replyHandled, this, &RecommendViewController::homeReplyHandled);
    // When the cover went up while replies were still awaited, its page is loaded here instead,
    // once every reply has been handled.
    connect(m_feed, &HomeFeed::allRepliesHandled, this, [this] {
        if (m_disclaimer)
            m_disclaimer->loadPageAfterNextFrame();
    });
    // After the requests went out: the disclaimer's page waits for their replies (see Disclaimer()).
    connect(m_feed, &HomeFeed::chainStarted, this, [this](bool checkDisclaimer) {
        if (checkDisclaimer)
            Disclaimer();
    });
    connect(m_feed, &HomeFeed::adsChanged, this, [this] {
        if (m_adCarousel)
            m_adCarousel->setPictures(picturesOf(m_feed->ads()));
    });
    connect(m_feed, &HomeFeed::promotionsChanged, this, [this] {
        if (m_promotionStrip)
            m_promotionStrip->setPictures(picturesOf(m_feed->promotions()));
    });
    // One row per section, so any change to the sections reloads the whole list.
    connect(m_feed, &HomeFeed::sectionsChanged, this, [this] {
        if (m_tableview)
            m_tableview->reloadData();
    });
    connect(m_feed, &HomeFeed::hotWordsChanged, this, &RecommendViewController::showHotWord);
    connect(m_feed, &HomeFeed::noticeChanged, this, [this] {
        // Uses the current network status with the new notice text, so the notice banner's place
        // and the list's top follow from both.
        applyBanners(HomeScreenModel::bannersForNoticeReply(KVRSharedManager::startManger()->NetworkStatus(),
                                                            m_feed->notice().text()));
    });
}

void RecommendViewController::showHotWord()
{
    // With no hot words yet, the search box is not made just for this.
    if (!m_feed->hotWords())
        return;
    ensureSearchBox();
    // A new random word is shown on each appearance as well as on each change, since
    // viewWillAppear calls this too.
    m_buttonRight->Field()->setText(HomeScreenModel::randomHotWord(*m_feed->hotWords()));
}

KVRSearchButton *RecommendViewController::ensureSearchBox()
{
    // Made when it is shown or when it first holds a hot word, not before the first frame
    // while the bar does not show it: its field's text is what a search starts from.
    if (!m_buttonRight) {
        // The box takes half the screen less margins: for W = 375 it is 157.5 wide, starting 20
        // in.
        const qreal W = platform::screenBounds().width();
        auto *box = new KVRSearchButton(QRectF(20, 0, W / 2 - 30, 30));
        // A tap anywhere on the box opens the search screen with the field's text.
        new platform::TapGestureRecognizer(box, [this](platform::GestureRecognizer *) { RightClick(); });
        m_buttonRight = box;
    }
    return m_buttonRight;
}

RecommendViewController::~RecommendViewController()
{
    // Banners and the search box that are not on screen belong to nobody else.
    for (QWidget *widget : {static_cast<QWidget *>(m_promptsview.data()), static_cast<QWidget *>(m_Notice.data()),
                            static_cast<QWidget *>(m_buttonRight.data())}) {
        // A widget with a parent is left to that parent, which deletes its children.
        if (widget && !widget->parentWidget())
            delete widget;
    }
}

void RecommendViewController::setRouter(std::unique_ptr<HomeRouter> router)
{
    // A null router is ignored, so m_router is never null and every tap handler calls it
    // unchecked.
    if (router)
        m_router = std::move(router);
}

// ---- Loading ----

void RecommendViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    // Resizes of the view reach eventFilter, which refits the list under the banners.
    view()->installEventFilter(this);
    // Runs before the list exists. A top edge set here is only stored, since layoutList returns
    // without a list, and addSubviewTable places the list below it.
    networkStatusChanged();
    // Registers for network status notices, which arrive through updateNet.
    if (ApplicationSlots *app = ApplicationSlots::current())
        app->setNetDelegateRecommend(this);
    createPromptLabelWithNum();
    // Must run before addSubviewTable, which reads m_switchOn to decide whether the header gets a
    // promotion strip.
    setNavigationView();
    addSubviewTable();
    // Seeds the "isWiFi" flag to "1" only when it is absent.
    createIsWiFi();
}

void RecommendViewController::viewWillAppear(bool animated)
{
    KVRBaseViewController::viewWillAppear(animated);
    // At load the screen may not yet sit in a tab bar controller, so the dot is retried on each
    // appearance until it exists.
    ensureTabDot();
    showHotWord();
}

bool RecommendViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The isViewLoaded check keeps the filter from forcing the view to load.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layoutList();
    return KVRBaseViewController::eventFilter(watched, event);
}

void RecommendViewController::networkStatusChanged()
{
    applyBanners(HomeScreenModel::bannersForStatus(KVRSharedManager::startManger()->NetworkStatus(), QString()));
}

void RecommendViewController::createPromptLabelWithNum()
{
    AppSettings::flagInitialisedTo(SettingsKey::NewsPage, QStringLiteral("0"));
    // Negative counts are clamped to 0; for example, -3 is stored as 0.
    if (AppSettings::newsPage() <= 0)
        AppSettings::setNewsPage(0);
    if (platform::Application *app = platform::Application::shared())
        app->setApplicationIconBadgeNumber(0);
    ensureTabDot();
}

void RecommendViewController::ensureTabDot()
{
    if (m_tabDot)
        return;
    platform::TabBarController *tabs = tabBarController();
    if (!tabs)
        return;
    platform::TabBar *bar = tabs->tabBar();
    // A dot already on the bar with this tag is adopted, so two dots are never stacked.
    if (auto *existing = qobject_cast<platform::Label *>(bar->viewWithTag(kTabDotTag))) {
        m_tabDot = existing;
        return;
    }
    const qreal W = platform::screenBounds().width();
    // For W = 375 the 7×7 dot sits at x = 375 − 31.25 − 3.5 = 340.25, and a corner radius of half
    // its side makes it round.
    auto *dot = new platform::Label(QRectF(W - W / 12 - 3.5, 2, 7, 7));
    dot->setBackgroundColor(Qt::red);
    dot->setCornerRadius(3.5);
    dot->setClipsToBounds(true);
    dot->setTag(kTabDotTag);
    bar->addSubview(dot);
    // Hidden while the stored count is 0 or less.
    dot->setHidden(AppSettings::newsPage() <= 0);
    m_tabDot = dot;
}

void RecommendViewController::setNavigationView()
{
    auto *logo = new platform::ImageView(resources::image(QStringLiteral("tou")));
    logo->sizeToFit();
    navigationItem()->setLeftBarButtonItems(
        {platform::BarButtonItem::fixedSpace(-10), new platform::BarButtonItem(logo)});
    navigationItem()->setTitleView(new platform::View(QRectF(0, 0, 20, 20)));

    // Read once, at load. A later change to the switch does not add or remove the search box or
    // the promotion strip on this screen.
    m_switchOn = AppSettings::isDownloadSwitchOn();
    if (m_switchOn)
        navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(ensureSearchBox()));
}

void RecommendViewController::addSubviewTable()
{
    const qreal W = platform::screenBounds().width();
    const QRectF bounds = view()->bounds();
    auto *list = new platform::TableView(QRectF(0, m_top, bounds.width(), bounds.height() - m_top),
                                         platform::TableViewStyle::Plain);
    list->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    list->setBackgroundColor(kGrey238);
    list->setDataSource(this);
    list->setDelegate(this);
    view()->addSubview(list);
    m_tableview = list;

    // The ad keeps a 640:280 ratio: for W = 375 it is about 164.06 high. With the switch on, a W/7
    // ≈ 53.57 strip below it makes the header about 217.63.
    const qreal adHeight = W * 280 / 640;
    // One placeholder entry gives each carousel a page until the feed's first ads or promotions
    // replace it.
    const QList<OptionalText> placeholder {QStringLiteral("a")};
    auto *header = new platform::View(QRectF(0, 0, W, m_switchOn ? adHeight + W / 7 : adHeight));
    auto *ads = new HomeCarousel(HomeCarousel::Kind::Ads, QRectF(0, 0, W, adHeight), header);
    ads->setBackgroundColor(kGrey238);
    ads->setPictures(placeholder);
    connect(ads, &HomeCarousel::tapped, this, [this](int index) { perform(m_feed->adTap(index)); });
    m_adCarousel = ads;
    if (m_switchOn) {
        auto *strip = new HomeCarousel(HomeCarousel::Kind::Promotions, QRectF(0, adHeight, W, W / 7), header);
        strip->setBackgroundColor(kGrey238);
        strip->setPictures(placeholder);
        connect(strip, &HomeCarousel::tapped, this, [this](int index) { perform(m_feed->promotionTap(index)); });
        m_promotionStrip = strip;
    }
    list->setTableHeaderView(header);

    // The footer is 65 high: a 10 grey gap, the 45 high button, then 10 more of grey below it.
    auto *footer = new platform::View(QRectF(0, 0, W, 65));
    footer->setBackgroundColor(kGrey238);
    auto *gap = new platform::View(QRectF(0, 0, W, 10), footer);
    gap->setBackgroundColor(kGrey238);
    auto *more = new platform::Button(QRectF(0, 10, W, 45), footer);
    more->setBackgroundColor(Qt::white);
    more->setTitle(QStringLiteral("点击查看更多分类视频>"));
    more->setFont(platform::systemFont(16));
    more->setTitleColor(QColor(0, 145, 243));
    more->setImage(resources::image(QStringLiteral("分类-选中效果")));
    more->addTarget([this](platform::Control *) { clickMoreClassify(); }, platform::TouchUpInside, this);
    m_footerButton = more;
    list->setTableFooterView(footer);

    // The last home, from the archives, before any reply.
    m_feed->restore();

    // beginRefreshing starts a pull-down at once, so loadNewData runs the requests over the
    // restored content.
    m_header = platform::RefreshHeader::attach(list, [this] { loadNewData(); });
    m_header->beginRefreshing();
}

void RecommendViewController::createIsWiFi()
{
    AppSettings::flagInitialisedTo(SettingsKey::isWiFi, QStringLiteral("1"));
}

void RecommendViewController::layoutList()
{
    if (!m_tableview || !isViewLoaded())
        return;
    const QRectF bounds = view()->bounds();
    // The height is clamped at 0: a 60 high view under a top of 80 gives the list no height
    // instead of a negative one.
    m_tableview->setFrame(QRectF(0, m_top, bounds.width(), std::max<qreal>(0, bounds.height() - m_top)));
}

void RecommendViewController::setTop(int top)
{
    m_top = top;
    layoutList();
}

// ---- Banners ----

void RecommendViewController::updateNet(AppNetworkStatus status)
{
    // Passes the feed's notice text so the plan accounts for both banners, not only the network
    // one.
    applyBanners(HomeScreenModel::bannersForStatus(status, m_feed->notice().text()));
}

void RecommendViewController::applyBanners(const HomeScreenModel::BannerPlan &plan)
{
    using Change = HomeScreenModel::BannerChange;
    if (plan.noNetwork == Change::Show) {
        // Banners are made on first Show and reused afterwards. Remove acts only on a banner that
        // already exists.
        if (!m_promptsview)
            m_promptsview = new KVRPromptsView;
        m_promptsview->show(QString::fromUtf8(HomeScreenModel::kNoNetworkText), view());
    } else if (plan.noNetwork == Change::Remove && m_promptsview) {
        m_promptsview->remove();
    }
    if (plan.notice == Change::Show) {
        if (!m_Notice) {
            m_Notice = new KVRPromptsView;
            m_Notice->setDelegate(this);
        }
        const QRectF frame = m_Notice->frame();
        // Only the y offset comes from the plan. The banner keeps its own x, width and height.
        m_Notice->setFrame(QRectF(frame.x(), plan.noticeY, frame.width(), frame.height()));
        m_Notice->show(m_feed->notice().text(), view());
    } else if (plan.notice == Change::Remove && m_Notice) {
        m_Notice->remove();
    }
    // A plan without a top leaves the list where it is.
    if (plan.top)
        setTop(*plan.top);
}

// ---- Start-up chain ----

void RecommendViewController::loadNewData()
{
    m_feed->refresh();
}

void RecommendViewController::endRefreshing()
{
    if (m_header)
        m_header->endRefreshing();
}

// ---- Disclaimer ----

void RecommendViewController::Disclaimer()
{
    // The flag is seeded to "0" when absent and its stored value returned. Any value other than
    // "0", such as the "1" stored on agreement, skips the cover.
    if (AppSettings::flagInitialisedTo(SettingsKey::isDisclaimer, QStringLiteral("0")) != QStringLiteral("0"))
        return;
    // A second check while the cover is up (a pull-down behind it) keeps the one shown.
    if (m_disclaimer)
        return;
    auto *cover = new DisclaimerView;
    cover->setDelegate(this);
    // When the cover cannot be shown it is deleted and m_disclaimer stays null, so the next check
    // tries again.
    if (!cover->showDisclaimerViewWithView(view())) {
        delete cover;
        return;
    }
    m_disclaimer = cover;
    // Its page loads the web engine, which holds the main thread for a while: it is built once
    // the home has handled its replies and drawn them, so a first run fills the home as fast
    // as a later one.
    if (m_feed->awaitedReplies() == 0)
        cover->loadPageAfterNextFrame();
}

void RecommendViewController::DisclaimerViewWithAgreeClick(DisclaimerView *cover, platform::Button *)
{
    // Stored before the cover goes, so any later Disclaimer call returns at its first check.
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    cover->removeDisclaimerView();
}

void RecommendViewController::DisclaimerViewWithRefuseClick(DisclaimerView *, platform::Button *)
{
    auto *alert = new platform::AlertView(QStringLiteral("免责声明"),
                                          QStringLiteral("拒绝将退出应用程序，建议认真观看免责声明"), this,
                                          QStringLiteral("取消"), {QStringLiteral("退出程序")});
    // The back button acts as the cancel button.
    alert->setBackButtonIndex(alert->cancelButtonIndex());
    m_refusalAlert = alert;
    alert->show();
}

void RecommendViewController::clickedButtonAtIndex(platform::AlertView *, int buttonIndex)
{
    // Only button index 1 quits. Any other choice closes the alert and leaves the cover up.
    if (buttonIndex != 1)
        return;
    // Falls back to the view's own window when the application has no key window.
    platform::Window *window = platform::Application::shared() ? platform::Application::shared()->keyWindow() : nullptr;
    if (!window && isViewLoaded())
        window = qobject_cast<platform::Window *>(view()->window());
    HomeRouter *router = m_router.get();
    // The router belongs to the screen, which may be destroyed during the fade. The guarded
    // pointer skips the quit in that case rather than use a deleted router.
    QPointer<RecommendViewController> self(this);
    if (!window) {
        // With no window to fade, the application quits at once.
        router->quitApplication();
        return;
    }
    platform::Animation::animate(
        kQuitFadeMs, [window] { window->setAlpha(0); },
        [self](bool) {
            if (self)
                self->m_router->quitApplication();
        });
}

// ---- Taps ----

void RecommendViewController::perform(const HomeScreenModel::Action &action)
{
    using Action = HomeScreenModel::Action;
    switch (action.kind) {
    case Action::Nothing:
        break;
    // An action without a video does nothing.
    case Action::OpenTitle:
        // The title page gets a record of its own.
        if (action.video)
            m_router->openTitle(this, action.video->copy());
        break;
    case Action::OpenTopic:
        // An absent title or id is passed as an empty string, as in the two cases below.
        m_router->openTopic(this, action.title.value_or(QString()), action.id.value_or(QString()));
        break;
    case Action::OpenURL:
        if (action.url)
            m_router->openURL(*action.url);
        break;
    case Action::OpenMoreAndMore:
        m_router->openMoreAndMore(this, action.title.value_or(QString()), action.id.value_or(QString()));
        break;
    case Action::OpenClassDetails:
        m_router->openClassDetails(this, action.title.value_or(QString()), action.id.value_or(QString()));
        break;
    }
}

void RecommendViewController::KVRPromptsViewBtnClick(KVRPromptsView *, platform::Button *)
{
    // A notice without a URL makes the tap do nothing.
    if (const OptionalText url = m_feed->notice().url)
        m_router->openURL(*url);
}

void RecommendViewController::ClickButtonMore(KVRRecommendTableCell *cell)
{
    // A cell no longer in the list has no index path, and the tap is ignored.
    const auto path = m_tableview ? m_tableview->indexPathForCell(cell) : std::nullopt;
    if (path)
        perform(m_feed->moreTap(path->row));
}

void RecommendViewController::ClickImageForTag(KVRRecommendTableCell *cell, int tag)
{
    const auto path = m_tableview ? m_tableview->indexPathForCell(cell) : std::nullopt;
    if (!path)
        return;
    perform(m_feed->tileTap(path->row, tag));
}

void RecommendViewController::RightClick()
{
    // If the box was never made, search opens with empty text.
    m_router->openSearch(this, m_buttonRight ? m_buttonRight->Field()->text() : QString());
}

void RecommendViewController::clickMoreClassify()
{
    m_router->showCategoriesTab(this);
}

// ---- List ----

int RecommendViewController::numberOfRows(platform::TableView *, int)
{
    return int(m_feed->sections().size());
}

platform::TableViewCell *RecommendViewController::cellForRow(platform::TableView *tableView,
                                                             const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<KVRRecommendTableCell *>(
        tableView->dequeueReusableCell(QString::fromLatin1(KVRRecommendTableCell::kIdentifier)));
    // A new cell is made when none of this identifier can be reused.
    if (!cell)
        cell = new KVRRecommendTableCell;
    // Set on every call, since a reused cell may come from any row.
    cell->setDelegate(this);
    const HomeSection &section = m_feed->sections().at(indexPath.row);
    cell->head()->setText(section.name.value_or(QString()));
    cell->moreBtn()->setHidden(!section.hasMore);
    // Rebuilds the cell's tiles for this section. The loop below is bounded by both counts, so a
    // cell that laid out fewer tiles fills only those.
    cell->addViewsWithColumns(section.columns, int(section.tiles.size()));
    const auto &laid = cell->tiles();
    for (int i = 0; i < laid.size() && i < section.tiles.size(); ++i) {
        if (laid[i])
            laid[i]->setRecommendDataVideoInfoWithInfo(section.tiles[i]);
    }
    return cell;
}

std::optional<qreal> RecommendViewController::heightForRow(platform::TableView *, const platform::IndexPath &indexPath)
{
    // An out-of-range row gets no height of its own.
    if (indexPath.row < 0 || indexPath.row >= m_feed->sections().size())
        return std::nullopt;
    const HomeSection &section = m_feed->sections().at(indexPath.row);
    // The extra 10 is the grey gap below each section.
    return KVRRecommendTableCell::heightFor(section.columns, int(section.tiles.size()),
                                            platform::screenBounds().width())
        + 10;
}
