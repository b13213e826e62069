#include "catalogue/RecommendViewController.h"

#include "catalogue/KVRCacheArchive.h"
#include "resources/Images.h"
#include "service/AppSettings.h"
#include "service/KVRHomeVideoModel.h"
#include "service/KVRNetInterface.h"
#include "service/KVRsharedManger.h"
#include "service/NSStringKVR.h"
#include "shell/KVRApplicationSlots.h"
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

constexpr const char *kSystem = "1";
constexpr int kQuitFadeMs = 700;

QJsonArray replyList(const QJsonObject &reply)
{
    return ReplyValue::listAt(ReplyValue::objectAt(reply, "Data"), "data");
}

QString uid()
{
    return KVRsharedManger::startManger()->Uid().value_or(QString());
}

} // namespace

RecommendViewController::RecommendViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_router(std::make_unique<HomeRouter>())
{
    connect(this, &RecommendViewController::homeReplyHandled, this, [this] {
        if (m_homeRepliesAwaited > 0 && --m_homeRepliesAwaited == 0 && m_disclaimer)
            m_disclaimer->loadPageAfterNextFrame();
    });
}

RecommendViewController::~RecommendViewController()
{
    // Banners and the search box that are not on screen belong to nobody else.
    for (QWidget *widget : {static_cast<QWidget *>(m_promptsview.data()), static_cast<QWidget *>(m_Notice.data()),
                            static_cast<QWidget *>(m_buttonright.data())}) {
        if (widget && !widget->parentWidget())
            delete widget;
    }
}

void RecommendViewController::setRouter(std::unique_ptr<HomeRouter> router)
{
    if (router)
        m_router = std::move(router);
}

// ---- Loading ----

void RecommendViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    view()->installEventFilter(this);
    KVRsharedManger::startManger()->setUid(AppSettings::text(SettingsKey::uid));
    NetWorkStuas();
    if (KVRApplicationSlots *app = KVRApplicationSlots::current())
        app->setKNetdelegateRecommend(this);
    creatPromptLabelWithNum();
    setNavigtionView();
    addsuViewTable();
    createIsWiFi();
}

void RecommendViewController::viewWillAppear(bool animated)
{
    KVRBaseViewController::viewWillAppear(animated);
    ensureTabDot();
    if (m_model.dataHot && m_buttonright)
        m_buttonright->Field()->setText(searchRom(*m_model.dataHot));
}

bool RecommendViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layoutList();
    return KVRBaseViewController::eventFilter(watched, event);
}

void RecommendViewController::NetWorkStuas()
{
    applyBanners(HomeScreenModel::bannersForStatus(KVRsharedManger::startManger()->NetworkStatus(), QString()));
}

void RecommendViewController::creatPromptLabelWithNum()
{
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
    if (auto *existing = qobject_cast<platform::Label *>(bar->viewWithTag(kTabDotTag))) {
        m_tabDot = existing;
        return;
    }
    const qreal W = platform::screenBounds().width();
    auto *dot = new platform::Label(QRectF(W - W / 12 - 3.5, 2, 7, 7));
    dot->setBackgroundColor(Qt::red);
    dot->setCornerRadius(3.5);
    dot->setClipsToBounds(true);
    dot->setTag(kTabDotTag);
    bar->addSubview(dot);
    dot->setHidden(AppSettings::newsPage() <= 0);
    m_tabDot = dot;
}

void RecommendViewController::setNavigtionView()
{
    auto *logo = new platform::ImageView(resources::image(QStringLiteral("tou")));
    logo->sizeToFit();
    navigationItem()->setLeftBarButtonItems(
        {platform::BarButtonItem::fixedSpace(-10), new platform::BarButtonItem(logo)});
    navigationItem()->setTitleView(new platform::View(QRectF(0, 0, 20, 20)));

    const qreal W = platform::screenBounds().width();
    auto *box = new KVRsearchBtn(QRectF(20, 0, W / 2 - 30, 30));
    new platform::TapGestureRecognizer(box, [this](platform::GestureRecognizer *) { RightClick(); });
    m_buttonright = box;
    m_switchOn = AppSettings::isDownloadSwitchOn();
    if (m_switchOn)
        navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(box));

    if (!m_model.dataHot)
        m_model.dataHot = KVRCacheArchive::readArray(QString::fromLatin1(HomeScreenModel::kHotWordsArchive));
    if (m_model.dataHot && !m_model.dataHot->isEmpty())
        box->Field()->setText(searchRom(*m_model.dataHot));
}

void RecommendViewController::addsuViewTable()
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

    const qreal adHeight = W * 280 / 640;
    const QJsonArray placeholder {QJsonObject {{QStringLiteral("Picture"), QStringLiteral("a")}}};
    auto *header = new platform::View(QRectF(0, 0, W, m_switchOn ? adHeight + W / 7 : adHeight));
    auto *ads = new KVRAdvertisingView(QRectF(0, 0, W, adHeight), header);
    ads->setBackgroundColor(kGrey238);
    ads->setDelegate(this);
    ads->setAds(placeholder);
    m_AdvertisingView = ads;
    if (m_switchOn) {
        auto *strip = new KVRSpreadView(QRectF(0, adHeight, W, W / 7), header);
        strip->setBackgroundColor(kGrey238);
        strip->setDelegate(this);
        strip->setSps(placeholder);
        m_spreadView = strip;
    }
    list->setTableHeaderView(header);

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

    if (const auto cached = KVRCacheArchive::readArray(QString::fromLatin1(HomeScreenModel::kAdsArchive)))
        ads->setAds(*cached);
    if (const auto cached = KVRCacheArchive::readArray(QString::fromLatin1(HomeScreenModel::kSectionsArchive))) {
        m_model.dataHomeType = *cached;
        list->reloadData();
    }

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
    m_tableview->setFrame(QRectF(0, m_top, bounds.width(), std::max<qreal>(0, bounds.height() - m_top)));
}

void RecommendViewController::setTop(int top)
{
    m_top = top;
    layoutList();
}

// ---- Banners ----

void RecommendViewController::updateNet(KVRNetworkStatus status)
{
    applyBanners(HomeScreenModel::bannersForStatus(status, m_model.noticeText()));
}

void RecommendViewController::applyBanners(const HomeScreenModel::BannerPlan &plan)
{
    using Change = HomeScreenModel::BannerChange;
    if (plan.noNetwork == Change::Show) {
        if (!m_promptsview)
            m_promptsview = new KVRpromptsView;
        m_promptsview->show(QString::fromUtf8(HomeScreenModel::kNoNetworkText), view());
    } else if (plan.noNetwork == Change::Remove && m_promptsview) {
        m_promptsview->remove();
    }
    if (plan.notice == Change::Show) {
        if (!m_Notice) {
            m_Notice = new KVRpromptsView;
            m_Notice->setDelegate(this);
        }
        const QRectF frame = m_Notice->frame();
        m_Notice->setFrame(QRectF(frame.x(), plan.noticeY, frame.width(), frame.height()));
        m_Notice->show(m_model.noticeText(), view());
    } else if (plan.notice == Change::Remove && m_Notice) {
        m_Notice->remove();
    }
    if (plan.top)
        setTop(*plan.top);
}

// ---- Start-up chain ----

void RecommendViewController::loadNewData()
{
    GetDataRequest();
}

void RecommendViewController::endRefreshing()
{
    if (m_header)
        m_header->endRefreshing();
}

void RecommendViewController::GetDataRequest()
{
    KVRsharedManger *shared = KVRsharedManger::startManger();
    shared->setUid(AppSettings::text(SettingsKey::uid));
    QPointer<RecommendViewController> self(this);
    KVRNetInterface::startInterface()->getUserWithDevice(
        NSStringKVR::DeviceIdentifier().value_or(QString()), QString::fromLatin1(kSystem),
        [self](bool success, const QJsonObject &reply, const OptionalText &message) {
            if (!self)
                return;
            if (!success) {
                self->showError(message.value_or(QString()));
                self->endRefreshing();
                return;
            }
            const QJsonObject data = ReplyValue::objectAt(reply, "Data");
            KVRsharedManger::startManger()->setUid(ReplyValue::textAt(data, "Uid"));
            // The five requests need only the id; the settings reach the disk right after they
            // went out, so that the network does not wait for the disk.
            platform::Scheduler::shared().runOnMain([data] { AppSettings::storeStartupSettings(data); });
            self->m_homeRepliesAwaited = 5;
            self->getadvertisingView();
            self->getHomeType();
            self->getHotSearch();
            self->getNoticeRequest();
            self->SpreadRequest();
            // After the requests: the disclaimer's page waits for their replies (see Disclaimer()).
            if (ReplyValue::textAt(data, "IOSDownLoad") != QStringLiteral("0"))
                self->Disclaimer();
        });
}

void RecommendViewController::getadvertisingView()
{
    QPointer<RecommendViewController> self(this);
    KVRNetInterface::startInterface()->getHomeAdWithUid(
        uid(), QString::fromLatin1(kSystem),
        [self](bool success, const QJsonObject &reply, const OptionalText &message) {
            if (!self)
                return;
            if (success) {
                self->m_model.dataAdverti = replyList(reply);
                KVRCacheArchive::writeInBackground(QString::fromLatin1(HomeScreenModel::kAdsArchive),
                                                   self->m_model.dataAdverti);
                if (self->m_AdvertisingView)
                    self->m_AdvertisingView->setAds(self->m_model.dataAdverti);
            } else {
                self->showError(message.value_or(QString()));
            }
            emit self->homeReplyHandled(QStringLiteral("getHomeAd"));
        });
}

void RecommendViewController::getHomeType()
{
    QPointer<RecommendViewController> self(this);
    KVRNetInterface::startInterface()->getHomeTypeWithUid(
        uid(), QString::fromLatin1(kSystem),
        [self](bool success, const QJsonObject &reply, const OptionalText &message) {
            if (!self)
                return;
            self->endRefreshing();
            if (success) {
                self->m_model.dataHomeType = replyList(reply);
                KVRCacheArchive::writeInBackground(QString::fromLatin1(HomeScreenModel::kSectionsArchive),
                                                   self->m_model.dataHomeType);
                if (self->m_tableview)
                    self->m_tableview->reloadData();
            } else {
                self->showError(message.value_or(QString()));
            }
            emit self->homeReplyHandled(QStringLiteral("getHomeType"));
        });
}

void RecommendViewController::getHotSearch()
{
    QPointer<RecommendViewController> self(this);
    KVRNetInterface::startInterface()->getHotSerachWithUid(
        uid(), QString::fromLatin1(kSystem),
        [self](bool success, const QJsonObject &reply, const OptionalText &message) {
            if (!self)
                return;
            if (success) {
                self->m_model.dataHot = replyList(reply);
                if (self->m_buttonright)
                    self->m_buttonright->Field()->setText(self->searchRom(*self->m_model.dataHot));
                KVRCacheArchive::writeInBackground(QString::fromLatin1(HomeScreenModel::kHotWordsArchive),
                                                   *self->m_model.dataHot);
            } else {
                self->showError(message.value_or(QString()));
            }
            emit self->homeReplyHandled(QStringLiteral("getHotSearch"));
        });
}

void RecommendViewController::getNoticeRequest()
{
    m_model.noticeContents = QJsonObject();
    QPointer<RecommendViewController> self(this);
    KVRNetInterface::startInterface()->getNoticeWithUid(
        uid(), QString::fromLatin1(kSystem),
        [self](bool success, const QJsonObject &reply, const OptionalText &message) {
            if (!self)
                return;
            if (success) {
                self->m_model.noticeContents = ReplyValue::objectAt(reply, "Data");
                self->applyBanners(HomeScreenModel::bannersForNoticeReply(
                    KVRsharedManger::startManger()->NetworkStatus(), self->m_model.noticeText()));
            } else {
                self->showError(message.value_or(QString()));
            }
            emit self->homeReplyHandled(QStringLiteral("getNotice"));
        });
}

void RecommendViewController::SpreadRequest()
{
    QPointer<RecommendViewController> self(this);
    KVRNetInterface::startInterface()->getSpreadWithUid(
        uid(), QString::fromLatin1(kSystem), [self](bool success, const QJsonObject &reply, const OptionalText &) {
            if (!self)
                return;
            if (success) {
                self->m_model.dataSpread = replyList(reply);
                if (self->m_spreadView)
                    self->m_spreadView->setSps(self->m_model.dataSpread);
            }
            emit self->homeReplyHandled(QStringLiteral("getAdList"));
        });
}

QString RecommendViewController::searchRom(const QJsonArray &words) const
{
    return HomeScreenModel::randomHotWord(words);
}

// ---- Disclaimer ----

void RecommendViewController::Disclaimer()
{
    if (AppSettings::flagInitialisedTo(SettingsKey::isDisclaimer, QStringLiteral("0")) != QStringLiteral("0"))
        return;
    // A second check while the cover is up (a pull-down behind it) keeps the one shown.
    if (m_disclaimer)
        return;
    auto *cover = new DisclaimerView;
    cover->setDelegate(this);
    if (!cover->showDisclaimerViewWithView(view())) {
        delete cover;
        return;
    }
    m_disclaimer = cover;
    // Its page loads the web engine, which holds the main thread for a while: it is built once
    // the home has handled its replies and drawn them, so a first run fills the home as fast
    // as a later one.
    if (m_homeRepliesAwaited == 0)
        cover->loadPageAfterNextFrame();
}

void RecommendViewController::DisclaimerViewWithAgreeClick(DisclaimerView *cover, platform::Button *)
{
    AppSettings::setText(SettingsKey::isDisclaimer, QStringLiteral("1"));
    cover->removeDisclaimerView();
}

void RecommendViewController::DisclaimerViewWithRefuseClick(DisclaimerView *, platform::Button *)
{
    auto *alert = new platform::AlertView(QStringLiteral("免责声明"),
                                          QStringLiteral("拒绝将退出应用程序，建议认真观看免责声明"), this,
                                          QStringLiteral("取消"), {QStringLiteral("退出程序")});
    m_refusalAlert = alert;
    alert->show();
}

void RecommendViewController::clickedButtonAtIndex(platform::AlertView *, int buttonIndex)
{
    if (buttonIndex != 1)
        return;
    platform::Window *window = platform::Application::shared() ? platform::Application::shared()->keyWindow() : nullptr;
    if (!window && isViewLoaded())
        window = qobject_cast<platform::Window *>(view()->window());
    HomeRouter *router = m_router.get();
    QPointer<RecommendViewController> self(this);
    if (!window) {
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
    case Action::OpenTitle:
        m_router->openTitle(this, KVRVideoInfoModel::initWithDict(action.video));
        break;
    case Action::OpenTopic:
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

void RecommendViewController::KVRpromptsViewBtnClick(KVRpromptsView *, platform::Button *)
{
    if (const OptionalText url = ReplyValue::textAt(m_model.noticeContents, "Url"))
        m_router->openURL(*url);
}

void RecommendViewController::adViewDidClickedImageWithAdM(KVRAdvertisingView *, const QJsonObject &ad)
{
    perform(HomeScreenModel::adTap(m_model.dataAdverti, ad));
}

void RecommendViewController::spreadViewDidClickedImageWithIndenx(KVRSpreadView *, int index)
{
    perform(HomeScreenModel::promotionTap(m_model.dataSpread, index));
}

void RecommendViewController::ClickButtonMore(KVRRecommendTableCell *cell)
{
    const auto path = m_tableview ? m_tableview->indexPathForCell(cell) : std::nullopt;
    if (!path || path->row < 0 || path->row >= m_model.dataHomeType.size())
        return;
    perform(HomeScreenModel::moreTap(m_model.dataHomeType[path->row].toObject()));
}

void RecommendViewController::ClickImageForTag(KVRRecommendTableCell *cell, int tag)
{
    const auto path = m_tableview ? m_tableview->indexPathForCell(cell) : std::nullopt;
    if (!path)
        return;
    perform(HomeScreenModel::tileTap(m_model.dataHomeType, path->row, tag));
}

void RecommendViewController::RightClick()
{
    m_router->openSearch(this, m_buttonright ? m_buttonright->Field()->text() : QString());
}

void RecommendViewController::clickMoreClassify()
{
    m_router->showCategoriesTab(this);
}

// ---- List ----

int RecommendViewController::numberOfRows(platform::TableView *, int)
{
    return int(m_model.dataHomeType.size());
}

platform::TableViewCell *RecommendViewController::cellForRow(platform::TableView *tableView,
                                                             const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<KVRRecommendTableCell *>(
        tableView->dequeueReusableCell(QString::fromLatin1(KVRRecommendTableCell::kIdentifier)));
    if (!cell)
        cell = new KVRRecommendTableCell;
    cell->setDelegate(this);
    const QJsonObject section = m_model.dataHomeType.at(indexPath.row).toObject();
    cell->head()->setText(ReplyValue::textAt(section, "Name").value_or(QString()));
    cell->moreBtn()->setHidden(!ReplyValue::boolValue(section.value(QStringLiteral("HasMore"))));
    const QJsonArray tiles = ReplyValue::listAt(section, "HomeVideoList");
    cell->addviewsWithColumn(int(ReplyValue::integerValue(section.value(QStringLiteral("Columns")))),
                             int(tiles.size()));
    const auto &laid = cell->tiles();
    for (int i = 0; i < laid.size() && i < tiles.size(); ++i) {
        if (laid[i])
            laid[i]->setRecommendDataVideoInfoWithInfo(KVRHomeVideoModel::initWithDict(tiles[i].toObject()));
    }
    return cell;
}

std::optional<qreal> RecommendViewController::heightForRow(platform::TableView *, const platform::IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_model.dataHomeType.size())
        return std::nullopt;
    const QJsonObject section = m_model.dataHomeType.at(indexPath.row).toObject();
    const int columns = int(ReplyValue::integerValue(section.value(QStringLiteral("Columns"))));
    const int count = int(ReplyValue::listAt(section, "HomeVideoList").size());
    return KVRRecommendTableCell::heightFor(columns, count, platform::screenBounds().width()) + 10;
}
