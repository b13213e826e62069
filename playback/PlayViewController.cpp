#include "playback/PlayViewController.h"

#include "playback/KVRHistoryWriter.h"
#include "playback/PlayAddressResolver.h"
#include "playback/VarietyTableViewCell.h"
#include "shell/KVRApplicationSlots.h"
#include "shell/PlayerPopups.h"
#include "shell/UIImageViewKVR.h"

#include "service/AppSettings.h"
#include "service/FileManage.h"
#include "service/KVRNetInterface.h"
#include "service/KVRsharedManger.h"
#include "service/NSStringKVR.h"

#include "components/imageloader/ImageLoader.h"
#include "components/share/ShareKit.h"

#include "resources/Images.h"

#include "platform/overlays/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

#include <QDir>
#include <QFont>
#include <QJsonObject>

#include <cmath>
#include <utility>

using PlayTitle::Controls;
using PlayTitle::StartPlan;

namespace {

const QColor kAccent(46, 148, 220);

QColor grey(int n)
{
    return QColor(n, n, n);
}

QFont systemFont(qreal size)
{
    QFont font;
    font.setPointSizeF(size);
    return font;
}

QString uid()
{
    return KVRsharedManger::startManger()->Uid().value_or(QString());
}

QString text(const OptionalText &value)
{
    return value.value_or(QString());
}

const QString kSystem = QStringLiteral("1");

// Fades a seek or brightness pop-up out over `ms` and then takes it away.
void fadeOutAndRemove(QPointer<progressView> pro, int ms)
{
    if (!pro)
        return;
    platform::Animation::animate(
        ms,
        [pro] {
            if (pro)
                pro->setAlpha(0);
        },
        [pro](bool) {
            if (pro)
                pro->deleteLater();
        });
}

} // namespace

PlayViewController::PlayViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_favourite(new KVRFavouriteModel(this))
    , m_ads(new TitlePageAds(this))
{
    setHidesBottomBarWhenPushed(true);
    connect(m_favourite, &KVRFavouriteModel::stateChanged, this,
            [this](KVRFavouriteModel::State state) { setCollectedState(state); });
}

PlayViewController::~PlayViewController()
{
    m_leaving = true;
    stopTimer();
    // The panels sit on the window, not on the page.
    delete m_list;
    delete m_share;
    if (m_playView) {
        m_playView->setDelegate(nullptr);
        m_playView->setRelease();
    }
    if (auto *appSlots = KVRApplicationSlots::current(); appSlots && appSlots->KBackAppDelegate() == this)
        appSlots->setKBackAppDelegate(nullptr);
}

KVRVideoDetailModel::EpisodeList PlayViewController::sengmentUrlArray() const
{
    const auto [first, last] = m_cursor.pageRange(m_cursor.selectIndex);
    return m_urlArray.mid(first, last - first);
}

// ---------------------------------------------------------------------------------------------
// Loading and layout

void PlayViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    if (auto *appSlots = KVRApplicationSlots::current())
        appSlots->setKBackAppDelegate(this);

    m_TimingNumber = 0;
    m_cursor.historyRecord = QStringLiteral("1");
    if (m_cursor.isFromRecent)
        m_cursor.openFromRecent(m_cursor.currentRecentNumber);
    m_playStartTime = true;
    showLoading();
    m_isadviewShow = true;

    // The requests go out first: building the player view may wait for the player's library.
    checkIsCollected();
    setDataVoieoDetail();
    subViewS();
    m_haveCacheArray = KVRHistoryWriter::readCacheFileFromId(m_Model ? m_Model->movieId() : std::nullopt);
}

void PlayViewController::subViewS()
{
    m_isTimer = false;
    const QRectF screen = platform::screenBounds();
    const qreal W = std::min(screen.width(), screen.height());
    const qreal H = std::max(screen.width(), screen.height());

    // A new title builds everything anew in place of the old layout.
    for (QWidget *old : {static_cast<QWidget *>(m_playView.data()), static_cast<QWidget *>(m_sengment.data()),
                         static_cast<QWidget *>(m_changeView.data()), static_cast<QWidget *>(m_threeBtnView.data())}) {
        if (old)
            old->deleteLater();
    }
    if (m_playView) {
        m_playView->setDelegate(nullptr);
        m_playView->setRelease();
        m_playView->hide();
    }
    m_tableView = nullptr;
    m_sengment2 = nullptr;
    m_singleButton = nullptr;

    m_playView = new KVRplayVideoView(QRectF(0, 0, W, H * 2 / 5), view());
    m_playView->setBackgroundColor(Qt::black);
    m_playView->name()->setText(m_Model ? text(m_Model->Name()) : QString());
    bindPlayerView();
    m_playView->setDelegate(&m_playDelegate);
    view()->addSubview(m_playView);
    m_playView->show();

    const qreal barY = m_playView->frame().bottom();
    m_sengment
        = new KVRSengmentedControl(0, barY, W, {QStringLiteral("选集"), QStringLiteral("简介"), QStringLiteral("评论")},
                                   14, true, 60, nullptr, view());
    m_sengment->show();

    const qreal infoY = m_sengment->frame().bottom() + 1;
    m_changeView = new platform::View(QRectF(0, infoY, W, H - m_sengment->frame().bottom() - 45), view());
    m_changeView->setBackgroundColor(Qt::white);
    m_changeView->show();

    m_threeBtnView = new platform::View(QRectF(0, m_changeView->frame().bottom(), W, 45), view());
    m_threeBtnView->setBackgroundColor(Qt::white);
    auto *line = new platform::View(QRectF(0, 0, W, 1), m_threeBtnView);
    line->setBackgroundColor(kAccent);

    const bool switchOn = AppSettings::isDownloadSwitchOn();
    m_collectionBtn = new platform::Button(QRectF(0, 1, switchOn ? W / 2 - 2 : W, 44), m_threeBtnView);
    m_collectionBtn->setTitle(QStringLiteral("收藏"));
    m_collectionBtn->setTitleColor(kAccent);
    m_collectionBtn->setImage(resources::image(QStringLiteral("影片-底部收藏")));
    m_collectionBtn->addTarget([this](platform::Control *) { collctionClick(); }, platform::TouchUpInside, this);
    m_sourceBtn = nullptr;
    m_sourceBtnImageView = nullptr;
    if (switchOn) {
        auto *separator = new platform::View(QRectF(m_collectionBtn->frame().right(), 5, 1, 34), m_threeBtnView);
        separator->setBackgroundColor(kAccent);
        m_sourceBtn = new platform::Button(QRectF(separator->frame().right(), 1, W / 2 - 2, 44), m_threeBtnView);
        m_sourceBtn->addTarget([this](platform::Control *) { sourceClick(); }, platform::TouchUpInside, this);
        auto *strip = new platform::ImageView(QRectF(0, 2, W / 2 - 2, 6), m_sourceBtn);
        strip->setImage(resources::image(QStringLiteral("更多.jpg")));
        strip->setContentMode(platform::ContentMode::ScaleAspectFit);
        m_sourceBtnImageView = new platform::ImageView(QRectF(W / 10, 12, 20, 20), m_sourceBtn);
        m_sourceBtnImageView->setImage(resources::image(QStringLiteral("其他.png")));
        m_sourceBtnImageView->setContentMode(platform::ContentMode::ScaleAspectFit);
        auto *label
            = new platform::Label(QRectF(m_sourceBtnImageView->frame().right() + 10, 1, W / 4, 40), m_sourceBtn);
        label->setText(QStringLiteral("来源"));
        label->setTextColor(kAccent);
        label->setFont(systemFont(20));
    }
    // Shown once its buttons are in: on a page already on screen (a related title picked), a
    // child added after its parent was shown would stay hidden.
    m_threeBtnView->show();
}

void PlayViewController::bindPlayerView()
{
    auto &d = m_playDelegate;
    d = KVRplayVideoViewDelegate {};
    d.KVRplayVideoViewWithmediaPlayerdidPrepared = [this](auto *, auto *, const QVariant &) { onPrepared(); };
    d.KVRplayVideoViewWithmediaPlayererror = [this](auto *, auto *, const QVariant &) { onError(); };
    d.KVRplayVideoViewWithmediaPlayerplaybackComplete = [this](auto *, auto *, const QVariant &) { onComplete(); };
    d.KVRplayVideoViewWithmediaPlayersetupPlayerPreference = [this](auto *, auto *) {
        if (m_playView)
            m_playView->showLoadingVideo();
    };
    d.KVRplayVideoViewWithmediaPlayerbufferingStart
        = [this](auto *, components::MediaPlayer *player, const QVariant &) {
              if (player)
                  player->pause();
              if (m_playView)
                  sonViewMovie::showActivityWithProgressFolat(0, m_playView);
          };
    d.KVRplayVideoViewWithmediaPlayerbufferingUpdate
        = [](auto *, auto *, const QVariant &arg) { sonViewMovie::setProgressFloat(arg.toDouble() / 100.0); };
    d.KVRplayVideoViewWithmediaPlayerbufferingEnd = [this](auto *, components::MediaPlayer *player, const QVariant &) {
        if (player)
            player->start();
        if (m_playView)
            m_playView->stopLoadingVideo();
        sonViewMovie::removeView();
    };
    d.KVRplayVideoViewWithbackClick = [this](auto *, auto *) { onBack(); };
    d.KVRplayVideoViewWithListClick = [this](auto *, auto *) { onListClick(); };
    d.KVRplayVideoViewWithshareClick = [this](auto *, auto *) { shareClick(); };
    d.KVRplayVideoViewWithCollectClick = [this](auto *, auto *) { CollectClick(); };
    d.KVRplayVideoViewWithfullScreenClick = [this](auto *, auto *) { onFullScreen(); };
    d.KVRplayVideoViewWithsliderClickChanged = [this](auto *, auto *) { onSliderChanged(); };
    d.KVRplayVideoViewWithsliderUpDownChanged = [this](auto *, auto *) { onSliderUp(); };
    d.KVRplayVideoViewWithsliderdownChanged = [this](auto *, auto *) { onSliderDown(); };
    d.KVRplayVideoViewWithhandleSingleTap = [this](auto *, auto *) { onSingleTap(); };
    d.KVRplayVideoViewWithhandleDoubleTap = [this](auto *, auto *) { onPlayToggle(); };
    d.KVRplayVideoViewWithplayClick = [this](auto *, auto *) { onPlayToggle(); };
    d.KVRplayVideoViewWithnextClick = [this](auto *, auto *) { onComplete(); };
    d.KVRplayVideoViewWithpanGestureClick
        = [this](auto *, QObject *sender) { onPan(qobject_cast<platform::PanGestureRecognizer *>(sender)); };
}

void PlayViewController::setDataVoieoDetail()
{
    const quint64 generation = ++m_titleGeneration;
    QPointer<PlayViewController> self(this);
    auto *client = KVRNetInterface::startInterface();
    client->getGuessLikeWithUid(uid(), QString(), kSystem, [self, generation](bool ok, const KVRTitleList &list, auto) {
        if (!self || self->m_leaving || generation != self->m_titleGeneration)
            return;
        if (!ok) {
            self->hiddenLoading();
            return;
        }
        self->m_dataLike = list.titles;
        self->settableFooterView();
        const auto model = self->m_Model;
        KVRNetInterface::startInterface()->getVoideoDetailWithUid(
            uid(), model ? text(model->movieId()) : QString(), model ? text(model->ThirdType()) : QString(), kSystem,
            [self, generation](bool ok, const QJsonObject &reply, auto) {
                if (!self || self->m_leaving || generation != self->m_titleGeneration)
                    return;
                self->hiddenLoading();
                if (!ok)
                    return;
                if (!self->m_dataResult)
                    self->m_dataResult = std::make_shared<KVRVideoDetailModel>();
                self->m_dataResult->setDataVideoDetail(ReplyValue::objectAt(reply, "Data"));
                QStringList extra;
                for (const QJsonValue &fragment : ReplyValue::listAt(reply, "Extra")) {
                    if (fragment.isString())
                        extra << fragment.toString();
                }
                self->m_dataResult->setVideoExtra(extra);
                self->m_urlArray.append(self->m_dataResult->VideoDetailList());
                self->resultReload(self->m_urlArray);

                qint64 start = 0;
                if (self->m_startAtFirst) {
                    // A related title picked on the page starts at its first episode, whatever
                    // its history says.
                    start = self->m_cursor.chooseStart(QStringLiteral("1"));
                } else if (self->m_cursor.isFromRecent) {
                    start = self->m_cursor.chooseStart(QString());
                } else {
                    const QVariantList last = FileManage::findTheLast(
                        self->m_Model ? text(self->m_Model->movieId()) : QString(), KVRHistoryWriter::historyPath());
                    start = self->m_cursor.chooseStart(last.value(0).toString());
                }
                if (self->m_sengment2)
                    self->m_sengment2->changeSegmentedControlWithIndex(self->m_cursor.selectIndex);
                if (self->m_tableView)
                    self->m_tableView->reloadData();
                self->startPlayVoieo(start, 0);
            });
    });
}

void PlayViewController::settableFooterView()
{
    const QRectF screen = platform::screenBounds();
    auto *footer = new KVRGuessLikeView(m_dataLike, std::min(screen.width(), screen.height()));
    footer->setDelegate(this);
    if (m_guessLikeView)
        m_guessLikeView->deleteLater();
    m_guessLikeView = footer;
    if (m_tableView)
        m_tableView->setTableFooterView(footer);
}

void PlayViewController::resultReload(const KVRVideoDetailModel::EpisodeList &list)
{
    if (list.isEmpty()) {
        showError(QStringLiteral("播放出错"));
        return;
    }
    const QRectF screen = platform::screenBounds();
    const qreal W = std::min(screen.width(), screen.height());

    m_isVariety = PlayTitle::isVarietyCategory(m_Model ? m_Model->VideoType() : nullptr);
    if (m_playView)
        m_playView->setIsMultiset(list.size() > 1);
    m_sourceInfoArray = list.first() ? list.first()->Urls() : KVRVideoDetailListSingleModel::UrlList {};
    m_cursor.setEpisodes(list.size());

    const bool hasIntroduction = m_dataResult && !stringIsNullOrEmpty(m_dataResult->Introduction());
    const QRectF barFrame = m_sengment ? m_sengment->frame() : QRectF(0, m_playView->frame().bottom(), W, 40);
    if (m_sengment)
        m_sengment->deleteLater();
    QStringList titles {QStringLiteral("选集")};
    if (hasIntroduction)
        titles << QStringLiteral("简介");
    titles << QStringLiteral("评论");
    m_sengment = new KVRSengmentedControl(0, barFrame.y(), W, titles, 14, true, 60, this, view());
    m_sengment->setHidden(isLandscapeNow());

    // The information area.
    for (QWidget *child : m_changeView->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->deleteLater();
    const qreal w = m_changeView->frame().width();
    const qreal h = m_changeView->frame().height();
    m_tableView = new platform::TableView(QRectF(0, 0, w, h - 45), platform::TableViewStyle::Plain, m_changeView);
    m_tableView->setBackgroundColor(grey(238));
    m_tableView->registerCell(seriesTableViewCell::kReuseIdentifier, [] { return new seriesTableViewCell(); });
    m_tableView->registerCell(VarietyTableViewCell::kReuseIdentifier, [] { return new VarietyTableViewCell(); });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    if (m_guessLikeView)
        m_tableView->setTableFooterView(m_guessLikeView);
    m_tableView->show();
    m_ads->makeStripBanner(m_changeView, m_tableView);
    m_commentLable = new platform::Label(QRectF(0, 0, w, h), m_changeView);
    m_commentLable->setText(QStringLiteral("暂无评论"));
    m_commentLable->setTextColor(grey(100));
    m_commentLable->setFont(systemFont(16));
    m_commentLable->setTextAlignment(platform::TextAlignment::Center);
    m_commentLable->setHidden(true);
    m_introduceTextView = nullptr;
    if (hasIntroduction) {
        m_introduceTextView = new platform::TextView(QRectF(0, 0, w, h), m_changeView);
        m_introduceTextView->setText(text(m_dataResult->Introduction()));
        m_introduceTextView->setTextColor(grey(100));
        m_introduceTextView->setFont(systemFont(16));
        m_introduceTextView->setEditable(false);
        m_introduceTextView->setHidden(true);
    }

    m_sengment2 = nullptr;
    m_singleButton = nullptr;
    if (list.size() == 1) {
        auto *header = new platform::View(QRectF(0, 0, W, 60));
        header->setBackgroundColor(grey(238));
        m_singleButton = new platform::Button(QRectF(20, 10, W - 40, 40), header);
        m_singleButton->setBackgroundColor(kAccent);
        m_singleButton->setCornerRadius(2);
        m_singleButton->setClipsToBounds(true);
        m_singleButton->setTitle(list.first() ? text(list.first()->Name()) : QString());
        m_singleButton->setTitleColor(Qt::white);
        m_tableView->setTableHeaderView(header);
    } else {
        m_sengment2 = new KVRSengmentedControl(0, 0, W, PlayTitle::pageTitles(list.size()), 14, false, 60, this);
        m_cursor.selectIndex = 0;
        if (PlayTitle::showsPageBar(list.size(), m_isVariety))
            m_tableView->setTableHeaderView(m_sengment2);
        else {
            m_sengment2->setParent(m_changeView);
            m_sengment2->hide();
        }
    }
    m_changeView->setBackgroundColor(grey(238));
    m_tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    m_tableView->reloadData();
}

// ---------------------------------------------------------------------------------------------
// Starting an episode

void PlayViewController::startPlayVoieo(qint64 episode, qint64 source)
{
    if (m_leaving || !m_playView)
        return;
    const QString caches = FileManage::cachesDirectory();
    const StartPlan plan = PlayTitle::planStart(m_urlArray, episode, source,
                                                m_dataResult ? m_dataResult->VideoExtra() : std::nullopt, caches);
    if (plan.kind == StartPlan::Kind::Nothing)
        return;
    if (plan.kind == StartPlan::Kind::EpisodeError) {
        showError(QStringLiteral("记录出错，请重新选择集数!"));
        return;
    }
    // Whatever an older start still waits for no longer applies.
    ++m_startGeneration;
    if (m_resolver)
        m_resolver->deleteLater();
    m_resolver = nullptr;

    m_Singletype = plan.episode;
    if (plan.kind == StartPlan::Kind::NoSource) {
        m_playView->stopLoadingVideo();
        const OptionalText notice = AppSettings::text(SettingsKey::NoticeContent);
        auto *alert = new platform::AlertView(QStringLiteral("视频无法播放"), notice.value_or(QString()), nullptr,
                                              QStringLiteral("确定"));
        alert->show();
        m_playView->stopLoadingPrompt();
        m_playInSourceNum = 0;
        m_movieNumq = 0;
        return;
    }

    const QString stored = text(plan.storedUrl);
    m_movieNumq = episode;
    m_playInSourceNum = source;
    m_startedSource = source;
    m_startedSourcePrepared = false;
    m_ComplexFlag = plan.complex;

    if (plan.kind == StartPlan::Kind::Resolve) {
        const quint64 generation = m_startGeneration;
        const std::optional<QString> localFile = plan.localFile;
        QPointer<PlayViewController> self(this);
        m_resolver = new PlayAddressResolver(this);
        m_resolver->dealWithUrlWithId(text(plan.episode->Id()), stored, localFile.has_value(), QString(), QString(),
                                      [self, generation, localFile, stored](const OptionalText &address) {
                                          if (!self || self->m_leaving || generation != self->m_startGeneration
                                              || !self->m_playView)
                                              return;
                                          if (localFile)
                                              self->playLocalCopy(*localFile);
                                          else
                                              self->m_playView->setDataUrl(address);
                                          self->m_currentURLString = stored;
                                      });
        return;
    }
    if (plan.kind == StartPlan::Kind::PlayLocal)
        playLocalCopy(*plan.localFile);
    else
        m_playView->setDataUrl(NSStringKVR::judgeNSStringUrl(stored));
    m_currentURLString = stored;
}

void PlayViewController::playLocalCopy(const QString &fileName)
{
    if (!m_playView || !m_playView->myMedia())
        return;
    const QString directory = FileManage::cachesDirectory() + QStringLiteral("/DownLoad/");
    m_playView->myMedia()->setDataSegmentsSource(directory, {fileName});
    m_playView->myMedia()->prepareAsync();
}

void PlayViewController::stopCurrentPlayback()
{
    if (!m_playView)
        return;
    m_playView->stopLoadingVideo();
    if (auto *player = m_playView->myMedia(); player && player->isPlaying())
        player->reset();
}

// ---------------------------------------------------------------------------------------------
// Lists and picks

void PlayViewController::hySegmentedControlSelectAtIndex(qint64 index, KVRSengmentedControl *segmented)
{
    if (segmented == m_sengment2) {
        m_cursor.showPage(int(index));
        if (m_tableView)
            m_tableView->reloadData();
        return;
    }
    if (segmented != m_sengment)
        return;
    const bool withIntroduction = m_introduceTextView != nullptr;
    const int count = withIntroduction ? 3 : 2;
    if (index < 0 || index >= count)
        return;
    const bool list = index == 0;
    const bool introduction = withIntroduction && index == 1;
    const bool comments = index == count - 1;
    if (m_tableView)
        m_tableView->setHidden(!list);
    m_ads->setListShown(list);
    if (m_introduceTextView)
        m_introduceTextView->setHidden(!introduction);
    if (m_commentLable)
        m_commentLable->setHidden(!comments);
}

int PlayViewController::numberOfRows(platform::TableView *, int)
{
    if (m_urlArray.size() < 2)
        return 0;
    if (m_isVariety)
        return int(m_urlArray.size());
    const auto [first, last] = m_cursor.pageRange(m_cursor.selectIndex);
    return int((last - first + 4) / 5);
}

std::optional<qreal> PlayViewController::heightForRow(platform::TableView *, const platform::IndexPath &)
{
    if (m_isVariety)
        return VarietyTableViewCell::kRowHeight;
    const QRectF screen = platform::screenBounds();
    return seriesTableViewCell::rowHeight(std::min(screen.width(), screen.height()));
}

platform::TableViewCell *PlayViewController::cellForRow(platform::TableView *tableView,
                                                        const platform::IndexPath &indexPath)
{
    if (m_isVariety) {
        auto *cell = static_cast<VarietyTableViewCell *>(
            tableView->dequeueReusableCell(VarietyTableViewCell::kReuseIdentifier, indexPath));
        const auto &episode = m_urlArray.value(indexPath.row);
        cell->fill(episode ? episode->Tag() : std::nullopt, episode ? episode->Introduction() : std::nullopt,
                   m_cursor.historyRecord == QString::number(indexPath.row + 1));
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        return cell;
    }
    auto *cell = static_cast<seriesTableViewCell *>(
        tableView->dequeueReusableCell(seriesTableViewCell::kReuseIdentifier, indexPath));
    cell->setDelegate(this);
    QStringList tags;
    for (const auto &episode : sengmentUrlArray())
        tags << (episode ? text(episode->Tag()) : QString());
    cell->fillRow(tags, indexPath.row, m_cursor.highlightedPosition());
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    return cell;
}

void PlayViewController::seriesTableViewBtnDelegate(seriesTableViewCell *cell, int index)
{
    if (!m_tableView)
        return;
    const platform::IndexPath path = m_tableView->indexPathForCell(cell).value_or(platform::IndexPath {});
    const qint64 episode = m_cursor.pickSeries(path.row, index);
    stopCurrentPlayback();
    m_tableView->reloadData();
    startPlayVoieo(episode, 0);
}

void PlayViewController::didSelectRow(platform::TableView *, const platform::IndexPath &indexPath)
{
    if (!m_isVariety)
        return;
    startChosen(indexPath.row);
}

void PlayViewController::KVRListVideoWithAtindex(KVRListVideoView *, const platform::IndexPath &indexPath)
{
    const qint64 index = indexPath.row;
    stopCurrentPlayback();
    const int page = m_cursor.pickIndex(index, true);
    if (m_sengment2)
        m_sengment2->changeSegmentedControlWithIndex(page);
    if (m_tableView)
        m_tableView->reloadData();
    startPlayVoieo(index, 0);
}

void PlayViewController::startChosen(qint64 index)
{
    stopCurrentPlayback();
    const int page = m_cursor.pickIndex(index, false);
    if (m_sengment2)
        m_sengment2->changeSegmentedControlWithIndex(page);
    if (m_tableView)
        m_tableView->reloadData();
    startPlayVoieo(index, 0);
}

void PlayViewController::guessLikeViewDidPick(KVRGuessLikeView *, int index, std::shared_ptr<KVRVideoInfoModel>)
{
    pickRelatedTitle(index);
}

void PlayViewController::pickRelatedTitle(int item)
{
    if (item < 0 || size_t(item) >= m_dataLike.size())
        return;
    // The page fills its own copy; the related list's record stays as it was.
    std::shared_ptr<KVRVideoInfoModel> picked = m_dataLike[size_t(item)]->copy();
    if (m_playView) {
        m_playView->setRelease();
        m_playView->stopLoadingVideo();
    }
    stopTimer();
    ++m_startGeneration;
    if (m_resolver)
        m_resolver->deleteLater();
    m_resolver = nullptr;

    m_Model = std::move(picked);
    m_dataLike.clear();
    m_urlArray.clear();
    m_dataResult.reset();
    m_cursor.reset();
    m_cursor.setEpisodes(0);
    m_recentTimeNumber = 0;
    m_imagedata.clear();
    // The first episode starts from its beginning: a stored position belongs to the episode of
    // the stored record, not to this one.
    m_startAtFirst = true;
    m_playStartTime = false;
    m_currentTimeNumber = 0;
    // The new title's bars count towards hiding from its own start.
    m_TimingNumber = 0;

    subViewS();
    checkIsCollected();
    setDataVoieoDetail();
}

// ---------------------------------------------------------------------------------------------
// Favourite and source

void PlayViewController::setCollectedState(KVRFavouriteModel::State state)
{
    if (m_collectionBtn) {
        m_collectionBtn->setTag(m_favourite->tag());
        m_collectionBtn->setImage(resources::image(KVRFavouriteModel::bottomBarImage(state)));
    }
    if (m_playView && m_playView->btnCollect())
        m_playView->btnCollect()->setImage(resources::image(KVRFavouriteModel::playerImage(state)));
}

void PlayViewController::checkIsCollected()
{
    if (!m_Model)
        return;
    m_favourite->setTitle(m_Model->movieId(), m_Model->ThirdType());
    m_favourite->checkIsCollected();
}

void PlayViewController::CollectClick()
{
    if (m_Model && !m_leaving)
        m_favourite->CollectClick();
}

void PlayViewController::collctionClick()
{
    CollectClick();
}

void PlayViewController::sourceClick()
{
    const sourceUITableView::Addresses copy = m_sourceInfoArray;
    auto *picker = new sourceUITableView(QRectF(), copy);
    m_sourceUITableView = picker;
    picker->setDelegate(this);
    picker->showsourceView(view());
}

void PlayViewController::sendBackPicture(const QString &logoAddress, int row, const QImage &image)
{
    if (!m_playView)
        return;
    if (auto *player = m_playView->myMedia())
        m_currentTimeNumber = player->getCurrentPosition();
    if (m_sourceBtnImageView) {
        if (!image.isNull())
            m_sourceBtnImageView->setImage(QPixmap::fromImage(image));
        else
            UIImageViewKVR::setKvrImageWithURL(m_sourceBtnImageView, logoAddress,
                                               resources::image(QStringLiteral("其他.png")));
    }
    stopCurrentPlayback();
    m_playInSourceNum = row;
    startPlayVoieo(ReplyValue::textIntegerValue(m_cursor.historyRecord) - 1, row);
}

// ---------------------------------------------------------------------------------------------
// Player notices and controls

void PlayViewController::onPrepared()
{
    if (!m_playView)
        return;
    auto *player = m_playView->myMedia();
    m_playInSourceNum = 0;
    m_startedSourcePrepared = true;
    m_playView->stopLoadingVideo();
    m_playView->stopLoadingPrompt();
    m_isTimer = true;
    m_TimeNumber = player ? player->getDuration() : 0;
    m_playView->totalTime()->setText(PlayTitle::timeFormatted(m_TimeNumber / 1000));
    stopTimer();
    QPointer<PlayViewController> self(this);
    m_timer = platform::Scheduler::shared().schedule(
        Controls::kTickMs, true,
        [self] {
            if (self)
                self->syncUIStatus();
        },
        this);
    if (player) {
        if (m_playStartTime) {
            qint64 position = m_recentTimeNumber;
            if (position == 0) {
                const QVariantList last = FileManage::findTheLast(m_Model ? text(m_Model->movieId()) : QString(),
                                                                  KVRHistoryWriter::historyPath());
                position = qint64(last.value(1).toDouble());
            }
            if (position > 0)
                player->seekTo(position);
            m_playStartTime = false;
        } else {
            if (m_currentTimeNumber > 0)
                player->seekTo(m_currentTimeNumber);
            m_currentTimeNumber = 0;
        }
    }
    if (m_isadviewShow)
        m_ads->requestInterstitial();
    m_isadviewShow = false;
    m_playError = false;
    if (player)
        player->start();
}

void PlayViewController::syncUIStatus()
{
    if (!m_playView)
        return;
    const bool barVisible = m_playView->operationView() && m_playView->operationView()->isVisible();
    if (Controls::tick(barVisible, m_TimingNumber)) {
        m_playView->operationView()->setHidden(true);
        m_playView->backandshare()->setHidden(true);
        if (isLandscapeNow())
            m_playView->adViewBanner()->setHidden(true);
        updateStatusBarForBars();
    }
    if (m_isTimer) {
        auto *player = m_playView->myMedia();
        const qint64 position = player ? player->getCurrentPosition() : 0;
        m_playView->currentTime()->setText(PlayTitle::timeFormatted(position / 1000));
        m_playView->slider()->setValue(float(Controls::sliderValue(position, m_TimeNumber)));
    }
}

void PlayViewController::updateStatusBarForBars()
{
    auto *app = platform::Application::shared();
    if (!app || !m_playView)
        return;
    if (isLandscapeNow())
        app->setStatusBarHidden(m_playView->backandshare()->isHidden());
    else
        app->setStatusBarHidden(false);
}

void PlayViewController::onSingleTap()
{
    if (!m_playView)
        return;
    auto *bar = m_playView->operationView();
    if (bar->isHidden()) {
        m_TimingNumber = 0;
        bar->setHidden(false);
    } else {
        bar->setHidden(true);
    }
    m_playView->backandshare()->setHidden(!m_playView->backandshare()->isHidden());
    if (isLandscapeNow())
        m_playView->adViewBanner()->setHidden(m_playView->backandshare()->isHidden());
    updateStatusBarForBars();
}

void PlayViewController::onPlayToggle()
{
    auto *player = m_playView ? m_playView->myMedia() : nullptr;
    if (!player)
        return;
    if (player->isPlaying()) {
        m_ads->requestInterstitial();
        player->pause();
    } else {
        player->start();
    }
}

void PlayViewController::onSliderDown()
{
    m_isTimer = false;
}

void PlayViewController::onSliderChanged()
{
    if (!m_playView)
        return;
    const float value = m_playView->slider()->value();
    m_playView->currentTime()->setText(PlayTitle::timeFormatted(qint64(value * float(m_TimeNumber) / 1000.0f)));
}

void PlayViewController::onSliderUp()
{
    if (!m_playView)
        return;
    m_isTimer = true;
    if (auto *player = m_playView->myMedia())
        player->seekTo(qint64(double(m_playView->slider()->value()) * double(m_TimeNumber)));
}

void PlayViewController::onFullScreen()
{
    if (!m_playView)
        return;
    if (!isLandscapeNow()) {
        hengping();
        return;
    }
    auto *volume = platform::SystemVolume::shared();
    const Controls::Mute mute = Controls::toggleMute(volume->volume(), m_systemVolumeBefore);
    if (!mute.image)
        return;
    m_systemVolumeBefore = mute.before;
    volume->setVolume(mute.volume);
    m_playView->btnFullScreen()->setImage(resources::image(*mute.image));
}

void PlayViewController::onPan(platform::PanGestureRecognizer *pan)
{
    if (!pan || !m_playView)
        return;
    switch (pan->state()) {
    case platform::GestureState::Began: {
        const QPointF t = pan->translationInView(m_playView);
        m_panTranslation = t;
        m_panVertical = Controls::panIsVertical(t);
        m_panRightHalf = pan->locationInView(m_playView).x() >= m_playView->VideoView()->frame().center().x();
        if (!m_panVertical) {
            m_isTimer = false;
            if (!m_pro)
                m_pro = progressView::initProgressViewToView(m_playView, QString(),
                                                             resources::image(QStringLiteral("全屏播放-快进")), 0);
        } else if (!m_panRightHalf && !m_pro) {
            m_pro = progressView::initProgressViewToView(m_playView, QString(),
                                                         resources::image(QStringLiteral("更多-屏幕亮度-大")), 0);
        }
        break;
    }
    case platform::GestureState::Changed: {
        const QPointF velocity = pan->velocityInView(m_playView);
        // A slow drag has no velocity left: its direction is that of its last movement.
        const QPointF translation = pan->translationInView(m_playView);
        const QPointF movement = translation - std::exchange(m_panTranslation, translation);
        if (!m_panVertical) {
            const bool forwards = Controls::panPositive(velocity.x(), movement.x());
            const double value = Controls::panSeek(m_playView->slider()->value(), m_TimeNumber, forwards);
            m_playView->slider()->setValue(float(value));
            const QString shown = PlayTitle::timeFormatted(qint64(value * double(m_TimeNumber) / 1000.0));
            m_playView->currentTime()->setText(shown);
            if (m_pro) {
                m_pro->label()->setText(shown);
                m_pro->imageView()->setImage(
                    resources::image(forwards ? QStringLiteral("全屏播放-快进") : QStringLiteral("全屏播放-快退")));
            }
        } else if (m_panRightHalf) {
            const bool down = Controls::panPositive(velocity.y(), movement.y());
            auto *volume = platform::SystemVolume::shared();
            volume->setVolume(Controls::step(volume->volume(), down));
            if (isLandscapeNow()) {
                if (down && volume->volume() <= 0) {
                    m_systemVolumeBefore = 0;
                    m_playView->btnFullScreen()->setImage(resources::image(QStringLiteral("全屏播放-静音")));
                } else if (!down && volume->volume() > 0) {
                    m_systemVolumeBefore = volume->volume();
                    m_playView->btnFullScreen()->setImage(resources::image(QStringLiteral("全屏播放-有声")));
                }
            }
        } else {
            auto *device = platform::Device::current();
            const double before = device->brightness();
            device->setBrightness(Controls::step(before, Controls::panPositive(velocity.y(), movement.y())));
            if (m_pro) {
                m_pro->imageView()->setImage(resources::image(QStringLiteral("更多-屏幕亮度-大")));
                m_pro->label()->setText(QString::asprintf("%.f％", (before - 0.01) * 100 + 1));
            }
        }
        break;
    }
    case platform::GestureState::Ended:
    case platform::GestureState::Cancelled: {
        // A cancelled pan (its touch was taken away) tidies up like an ended one but seeks
        // nowhere: the seek bar goes back to following the position.
        const bool ended = pan->state() == platform::GestureState::Ended;
        if (!m_panVertical) {
            m_isTimer = true;
            fadeOutAndRemove(std::exchange(m_pro, nullptr), 100);
            if (auto *player = m_playView->myMedia(); player && ended)
                player->seekTo(qint64(double(m_playView->slider()->value()) * double(m_TimeNumber)));
        } else if (!m_panRightHalf) {
            fadeOutAndRemove(std::exchange(m_pro, nullptr), 500);
        }
        m_panVertical = false;
        break;
    }
    default:
        break;
    }
}

void PlayViewController::onError()
{
    m_playError = true;
    if (m_playView && m_playView->myMedia())
        m_playView->myMedia()->reset();
    startPlayVoieo(m_movieNumq,
                   m_sourceWalk.next(m_movieNumq, m_startedSource, m_startedSourcePrepared, m_playInSourceNum));
}

void PlayViewController::onComplete()
{
    if (!m_playView)
        return;
    bool movePage = false;
    const std::optional<qint64> next = m_cursor.next(&movePage);
    auto *player = m_playView->myMedia();
    if (!next) {
        if (player)
            player->pause();
        m_playView->stopLoadingVideo();
        // The cursor went back to the first page: the page bar and the list follow it, so that
        // they never show one page while the list's rows come from another.
        if (m_sengment2)
            m_sengment2->changeSegmentedControlWithIndex(m_cursor.selectIndex);
        return;
    }
    if (movePage && m_sengment2)
        m_sengment2->changeSegmentedControlWithIndex(m_cursor.playInSengment);
    if (player) {
        player->pause();
        m_playView->stopLoadingVideo();
        player->reset();
    }
    startPlayVoieo(*next, 0);
    if (m_tableView)
        m_tableView->reloadData();
}

void PlayViewController::onListClick()
{
    if (!m_playView)
        return;
    m_playView->operationView()->setHidden(true);
    m_playView->backandshare()->setHidden(true);
    m_playView->adViewBanner()->setHidden(true);
    if (auto *app = platform::Application::shared())
        app->setStatusBarHidden(true);
    auto *panel = new KVRListVideoView(m_playView->frame(), m_urlArray, m_isVariety);
    m_list = panel;
    panel->setIndenx(m_cursor.rowInSengment + m_cursor.playInSengment * PlayTitle::kPageSize);
    panel->setDelegate(this);
    panel->showListHorizontalView(m_playView);
}

void PlayViewController::shareClick()
{
    if (!m_playView)
        return;
    if (!m_playView->name()->isHidden()) {
        auto *panel = new KVRVideoShareView(m_playView->frame());
        panel->setDelegate(this);
        m_share = panel;
        m_playView->operationView()->setHidden(true);
        m_playView->backandshare()->setHidden(true);
        m_playView->adViewBanner()->setHidden(true);
        if (auto *app = platform::Application::shared())
            app->setStatusBarHidden(true);
        panel->showShareHorizontalView(m_playView);
        return;
    }
    using components::ShareTarget;
    const QList<ShareTarget> targets = AppSettings::isDownloadSwitchOn()
        ? QList<ShareTarget> {ShareTarget::SinaWeibo, ShareTarget::QZone, ShareTarget::WeChatTimeline}
        : QList<ShareTarget> {ShareTarget::SinaWeibo, ShareTarget::WeChatTimeline};
    QPointer<PlayViewController> self(this);
    withShareImage([self, targets](const QImage &image) {
        if (!self)
            return;
        auto &kit = components::ShareKit::shared();
        kit.presentShareSheet(self.data(), kit.appKey(), self->shareText(), image, targets, self.data());
    });
}

QString PlayViewController::shareText() const
{
    const QString name = m_Model ? m_Model->Name().value_or(QString()) : QString();
    return QStringLiteral("我在Corvanta看了《%1》影片，非常不错，大家一起看看吧!%2")
        .arg(name, AppSettings::text(SettingsKey::ShareUrl).value_or(QString()));
}

void PlayViewController::withShareImage(std::function<void(const QImage &)> use)
{
    if (!m_imagedata.isEmpty()) {
        use(QImage::fromData(m_imagedata));
        return;
    }
    const auto address = UIImageViewKVR::pictureAddress(m_Model ? m_Model->Picture() : std::nullopt);
    if (!address) {
        use(QImage());
        return;
    }
    components::ImageLoader::shared()->loadImage(QUrl(*address), components::ImageLoader::NoOptions, this,
                                                 [use](const QImage &image, const QUrl &) { use(image); });
}

void PlayViewController::KVRVideoShareViewDidSelectItem(KVRVideoShareView *view, platform::CollectionView *,
                                                        const platform::IndexPath &indexPath)
{
    shareViewWithType(view ? view->rows().targets : KVRVideoShareRows::current().targets, indexPath.row);
}

void PlayViewController::shareViewWithType(const QList<components::ShareTarget> &targets, int row)
{
    if (row < 0 || row >= targets.size())
        return;
    const components::ShareTarget target = targets.at(row);
    QPointer<PlayViewController> self(this);
    withShareImage([self, target](const QImage &image) {
        if (!self)
            return;
        components::ShareKit::shared().postSNS({target}, self->shareText(), image, self.data(),
                                               [self](const components::ShareResponse &response) {
                                                   if (!self)
                                                       return;
                                                   if (self->m_share)
                                                       self->m_share->removeShareHorizontalView();
                                                   if (response.responseCode == components::ShareResponse::Success)
                                                       self->showSuccess(QStringLiteral("分享成功"));
                                                   self->hengping();
                                               });
    });
}

void PlayViewController::didCloseShareScreen(int screenKind)
{
    if (screenKind == components::ShareSheetScreen)
        shuping();
}

void PlayViewController::onBack()
{
    if (isLandscapeNow()) {
        shuping();
        return;
    }
    goBack();
}

void PlayViewController::recordHistory()
{
    if (m_isadviewShow)
        return;
    KVRHistorySnapshot snapshot;
    snapshot.playError = m_playError;
    snapshot.Singletype = m_Singletype;
    snapshot.dataResult = m_dataResult;
    snapshot.episodeCount = m_urlArray.size();
    snapshot.Model = m_Model;
    snapshot.ComplexFlag = m_ComplexFlag;
    snapshot.isFromRecent = m_cursor.isFromRecent;
    snapshot.imagedata = m_imagedata;
    snapshot.currentURLString = m_currentURLString;
    snapshot.TimeNumber = m_TimeNumber;
    snapshot.currentTimeNumber = m_currentTimeNumber;
    snapshot.historyRecord = m_cursor.historyRecord;
    KVRHistoryWriter::shared().recordHistoryToFile(snapshot);
}

void PlayViewController::goBack()
{
    if (m_leaving)
        return;
    m_ads->cancelInterstitial();
    if (m_playView && m_playView->myMedia())
        m_currentTimeNumber = m_playView->myMedia()->getCurrentPosition();
    recordHistory();
    m_leaving = true;
    ++m_startGeneration;
    if (m_resolver)
        m_resolver->deleteLater();
    if (m_playView) {
        m_playView->setRelease();
    }
    stopTimer();
    sonViewMovie::removeView();
    auto *navigation = navigationController();
    if (!navigation)
        return;
    if (m_isEvaluation && m_classController)
        navigation->popToViewController(m_classController, true);
    else
        navigation->popViewController(true);
}

void PlayViewController::OutApplication()
{
    if (!m_playView || m_leaving)
        return;
    auto *player = m_playView->myMedia();
    if (!player)
        return;
    if (player->isPlaying())
        player->pause();
    m_currentTimeNumber = player->getCurrentPosition();
    recordHistory();
}

void PlayViewController::backApplication()
{
    if (!m_playView || m_leaving)
        return;
    // The position sampled for the background has served its record; left in place, the next
    // episode or source would start there.
    m_currentTimeNumber = 0;
    if (auto *player = m_playView->myMedia(); player && player->isPrepared() && !player->isPlaying())
        player->start();
}

void PlayViewController::stopTimer()
{
    if (m_timer.isValid())
        m_timer.invalidate();
    m_timer = platform::Timer();
}

// ---------------------------------------------------------------------------------------------
// Rotation and appearance

platform::InterfaceOrientationMask PlayViewController::supportedInterfaceOrientations() const
{
    return platform::OrientationMaskAll;
}

bool PlayViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const
{
    return platform::isLandscape(orientation);
}

bool PlayViewController::isLandscapeNow() const
{
    auto *app = platform::Application::shared();
    auto *window = app ? app->keyWindow() : nullptr;
    return window && platform::isLandscape(window->orientation());
}

bool PlayViewController::prefersStatusBarHidden() const
{
    return isLandscapeNow() && m_playView && m_playView->backandshare()->isHidden();
}

void PlayViewController::willAnimateRotationToInterfaceOrientation(platform::InterfaceOrientation orientation, int)
{
    if (m_list)
        m_list->removeListHorizontalView();
    if (m_share)
        m_share->removeShareHorizontalView();
    if (platform::isLandscape(orientation))
        PortraitToLandscape();
    else
        toPortrait();
}

void PlayViewController::PortraitToLandscape()
{
    if (m_sourceUITableView)
        m_sourceUITableView->dismiss();
    if (!m_playView)
        return;
    const bool muted = platform::SystemVolume::shared()->volume() <= 0;
    m_playView->btnFullScreen()->setImage(
        resources::image(muted ? QStringLiteral("全屏播放-静音") : QStringLiteral("全屏播放-有声")));
    if (auto *app = platform::Application::shared())
        app->setStatusBarHidden(m_playView->backandshare()->isHidden());
    const QRectF screen = platform::screenBounds();
    m_playView->setFrame(
        QRectF(0, 0, std::max(screen.width(), screen.height()), std::min(screen.width(), screen.height())));
    for (QWidget *part : {static_cast<QWidget *>(m_sengment.data()), static_cast<QWidget *>(m_changeView.data()),
                          static_cast<QWidget *>(m_threeBtnView.data())}) {
        if (part)
            part->setHidden(true);
    }
    m_playView->raise();
    m_playView->HorizontalView();
    m_ads->placeLandscapeBanner();
}

void PlayViewController::toPortrait()
{
    if (!m_playView)
        return;
    m_playView->btnFullScreen()->setImage(resources::image(QStringLiteral("影片-全屏播放")));
    if (auto *app = platform::Application::shared())
        app->setStatusBarHidden(false);
    const QRectF screen = platform::screenBounds();
    const qreal W = std::min(screen.width(), screen.height());
    const qreal H = std::max(screen.width(), screen.height());
    m_playView->setFrame(QRectF(0, 0, W, H * 2 / 5));
    for (QWidget *part : {static_cast<QWidget *>(m_sengment.data()), static_cast<QWidget *>(m_changeView.data()),
                          static_cast<QWidget *>(m_threeBtnView.data())}) {
        if (part)
            part->setHidden(false);
    }
    m_playView->PortraitView();
    if (m_tableView)
        m_tableView->reloadData();
}

void PlayViewController::viewWillAppear(bool animated)
{
    KVRBaseViewController::viewWillAppear(animated);
    if (auto *app = platform::Application::shared())
        app->setIdleTimerDisabled(true);
    if (auto *navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

void PlayViewController::viewDidAppear(bool animated)
{
    KVRBaseViewController::viewDidAppear(animated);
    if (auto *navigation = navigationController())
        navigation->interactivePopGestureRecognizer()->setEnabled(false);
}

void PlayViewController::viewWillDisappear(bool animated)
{
    KVRBaseViewController::viewWillDisappear(animated);
    if (auto *app = platform::Application::shared())
        app->setIdleTimerDisabled(false);
    if (auto *navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        navigation->interactivePopGestureRecognizer()->setEnabled(true);
    }
}
