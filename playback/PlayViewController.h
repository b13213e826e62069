#pragma once

#include "playback/KVRFavouriteModel.h"
#include "playback/KVRGuessLikeView.h"
#include "playback/KVRListVideoView.h"
#include "playback/KVRVideoShareView.h"
#include "playback/KVRplayVideoView.h"
#include "playback/PlayTitleState.h"
#include "playback/TitlePageAds.h"
#include "playback/seriesTableViewCell.h"
#include "playback/sourceUITableView.h"
#include "shell/KVRBaseViewController.h"
#include "shell/KVRNotices.h"
#include "shell/KVRSengmentedControl.h"

#include "service/KVRVideoDetailModel.h"
#include "service/KVRVideoInfoModel.h"
#include "service/ReplyValue.h"

#include "platform/lists/CollectionView.h"
#include "platform/lists/TableView.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/TextInput.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PlayAddressResolver;
class progressView;

namespace platform {
class Button;
class ImageView;
class Label;
class TextView;
class View;
} // namespace platform

// The title page: the player on top, the episode list, introduction and comments below, the
// favourite and source buttons at the foot; the player fills the screen in landscape.
//
// Openers create the page, call the setters below before its view loads and push it:
//   setModel() always; from the watch history also setCurrentRecentNumber(),
//   setRecentTimeNumber(), setImagedata() and setIsFromRecent(true); from the rate-the-app
//   screen setIsEvaluation(true) and setClassController().
class PlayViewController : public KVRBaseViewController,
                           public KVRBacktoApplicationsDelegate,
                           public KVRSengmentedControlDelegate,
                           public seriesTableViewCellDelegate,
                           public sourceUITableViewDelegate,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public KVRGuessLikeViewDelegate,
                           public KVRListVideoViewDelegate,
                           public KVRVideoShareViewDelegate,
                           public components::ShareDelegate
{
    Q_OBJECT
public:
    explicit PlayViewController(QObject *parent = nullptr);
    ~PlayViewController() override;

    // The opening contract.
    const std::shared_ptr<KVRVideoInfoModel> &Model() const { return m_Model; }
    void setModel(std::shared_ptr<KVRVideoInfoModel> model) { m_Model = std::move(model); }
    bool isFromRecent() const { return m_cursor.isFromRecent; }
    void setIsFromRecent(bool fromRecent) { m_cursor.isFromRecent = fromRecent; }
    qint64 currentRecentNumber() const { return m_cursor.currentRecentNumber; }
    void setCurrentRecentNumber(qint64 index) { m_cursor.currentRecentNumber = index; }
    qint64 recentTimeNumber() const { return m_recentTimeNumber; }
    void setRecentTimeNumber(qint64 ms) { m_recentTimeNumber = ms; }
    const QByteArray &imagedata() const { return m_imagedata; }
    void setImagedata(const QByteArray &data) { m_imagedata = data; }
    bool isEvaluation() const { return m_isEvaluation; }
    void setIsEvaluation(bool evaluation) { m_isEvaluation = evaluation; }
    platform::ViewController *classController() const { return m_classController; }
    void setClassController(platform::ViewController *controller) { m_classController = controller; }

    // State the page shows (read by tests and the panels).
    const PlayTitle::EpisodeCursor &cursor() const { return m_cursor; }
    const QString &historyRecord() const { return m_cursor.historyRecord; }
    const std::shared_ptr<KVRVideoDetailModel> &dataResult() const { return m_dataResult; }
    const KVRVideoDetailModel::EpisodeList &urlArray() const { return m_urlArray; }
    KVRVideoDetailModel::EpisodeList sengmentUrlArray() const;
    const KVRVideoDetailListSingleModel::UrlList &sourceInfoArray() const { return m_sourceInfoArray; }
    const std::shared_ptr<KVRVideoDetailListSingleModel> &Singletype() const { return m_Singletype; }
    const OptionalText &currentURLString() const { return m_currentURLString; }
    bool ComplexFlag() const { return m_ComplexFlag; }
    qint64 movieNumq() const { return m_movieNumq; }
    qint64 playInSourceNum() const { return m_playInSourceNum; }
    qint64 TimeNumber() const { return m_TimeNumber; }
    qint64 currentTimeNumber() const { return m_currentTimeNumber; }
    double TimingNumber() const { return m_TimingNumber; }
    bool isTimer() const { return m_isTimer; }
    bool playError() const { return m_playError; }
    bool isVariety() const { return m_isVariety; }
    bool isadviewShow() const { return m_isadviewShow; }
    const KVRTitleRecords &dataLike() const { return m_dataLike; }

    KVRplayVideoView *playView() const { return m_playView; }
    KVRSengmentedControl *sengment() const { return m_sengment; }
    KVRSengmentedControl *sengment2() const { return m_sengment2; }
    platform::View *changeView() const { return m_changeView; }
    platform::View *threeBtnView() const { return m_threeBtnView; }
    platform::TableView *tableView() const { return m_tableView; }
    platform::CollectionView *collectionView1() const
    {
        return m_guessLikeView ? m_guessLikeView->collectionView1() : nullptr;
    }
    KVRGuessLikeView *guessLikeView() const { return m_guessLikeView; }
    KVRFavouriteModel *favourite() const { return m_favourite; }
    platform::Button *collectionBtn() const { return m_collectionBtn; }
    platform::Button *sourceBtn() const { return m_sourceBtn; }
    platform::ImageView *sourceBtnImageView() const { return m_sourceBtnImageView; }
    platform::TextView *introduceTextView() const { return m_introduceTextView; }
    platform::Label *commentLable() const { return m_commentLable; }
    platform::Button *singleEpisodeButton() const { return m_singleButton; }
    bool controlsTimerRunning() const { return m_timer.isValid(); }
    // The interstitial and the two banners.
    TitlePageAds *ads() const { return m_ads; }

    // Starts episode E from source S: the one way anything on the page starts playback.
    void startPlayVoieo(qint64 episode, qint64 source);
    // The favourite: asks for the state, toggles it (both favourite buttons share it).
    void checkIsCollected();
    void CollectClick();
    void collctionClick();
    // The source button; the picker reports its pick to sendBackPicture().
    void sourceClick();
    void sendBackPicture(const QString &logoAddress, int index, const QImage &image) override;
    sourceUITableView *sourceUITableViewShown() const { return m_sourceUITableView; }
    // KVRListVideoViewDelegate: a pick in the landscape episode panel (the row is the
    // episode's absolute index).
    void KVRListVideoWithAtindex(KVRListVideoView *view, const platform::IndexPath &indexPath) override;
    // The landscape episode panel while it is shown.
    KVRListVideoView *list() const { return m_list; }
    // The player's share button: the share panel in landscape, the share sheet in portrait.
    void shareClick();
    // The landscape share panel while it is shown.
    KVRVideoShareView *share() const { return m_share; }
    // KVRVideoShareViewDelegate: a pick in the landscape share panel.
    void KVRVideoShareViewDidSelectItem(KVRVideoShareView *view, platform::CollectionView *collectionView,
                                        const platform::IndexPath &indexPath) override;
    // Posts the title to the target at `row` of `targets`; when the post ends the share panel
    // goes, a success says "分享成功", and the page turns to landscape again.
    void shareViewWithType(const QList<components::ShareTarget> &targets, int row);
    // The text shared for the title.
    QString shareText() const;
    // components::ShareDelegate
    void didCloseShareScreen(int screenKind) override;
    // A pick in the related-titles grid.
    void pickRelatedTitle(int item);
    // The controls' timer action.
    void syncUIStatus();
    // Tears the player down and leaves the page (the back action in portrait).
    void goBack();

    // KVRBacktoApplicationsDelegate
    void OutApplication() override;
    void backApplication() override;
    // KVRSengmentedControlDelegate
    void hySegmentedControlSelectAtIndex(qint64 index, KVRSengmentedControl *segmented) override;
    // seriesTableViewCellDelegate
    void seriesTableViewBtnDelegate(seriesTableViewCell *cell, int index) override;

    // Lists.
    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    // KVRGuessLikeViewDelegate
    void guessLikeViewDidPick(KVRGuessLikeView *view, int index, std::shared_ptr<KVRVideoInfoModel> title) override;

    // Rotation.
    bool shouldAutorotate() const override { return true; }
    platform::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const override;
    void willAnimateRotationToInterfaceOrientation(platform::InterfaceOrientation orientation, int durationMs) override;
    bool prefersStatusBarHidden() const override;

    static constexpr int kCollectedTag = KVRFavouriteModel::kFavouriteTag;
    static constexpr int kNotCollectedTag = KVRFavouriteModel::kNotFavouriteTag;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void subViewS();
    void setDataVoieoDetail();
    void settableFooterView();
    void resultReload(const KVRVideoDetailModel::EpisodeList &list);
    void PortraitToLandscape();
    void toPortrait();
    bool isLandscapeNow() const;
    void setCollectedState(KVRFavouriteModel::State state);
    void stopCurrentPlayback();
    void startChosen(qint64 index);
    void playLocalCopy(const QString &fileName);
    void recordHistory();
    void stopTimer();
    void updateStatusBarForBars();
    void bindPlayerView();

    // Player view handlers.
    void onPrepared();
    void onError();
    void onComplete();
    void onBack();
    void onFullScreen();
    void onSingleTap();
    void onPlayToggle();
    void onSliderDown();
    void onSliderChanged();
    void onSliderUp();
    void onPan(platform::PanGestureRecognizer *pan);
    void onListClick();
    // The share image: the bytes handed in, else the title's poster once it has loaded (a
    // null image when it cannot be had).
    void withShareImage(std::function<void(const QImage &)> use);

    std::shared_ptr<KVRVideoInfoModel> m_Model;
    QPointer<platform::ViewController> m_classController;
    bool m_isEvaluation = false;
    QByteArray m_imagedata;
    qint64 m_recentTimeNumber = 0;

    PlayTitle::EpisodeCursor m_cursor;
    std::shared_ptr<KVRVideoDetailModel> m_dataResult;
    KVRVideoDetailModel::EpisodeList m_urlArray;
    KVRVideoDetailListSingleModel::UrlList m_sourceInfoArray;
    std::shared_ptr<KVRVideoDetailListSingleModel> m_Singletype;
    KVRTitleRecords m_dataLike;
    OptionalText m_currentURLString;
    QStringList m_haveCacheArray;

    bool m_isTimer = false;
    bool m_playStartTime = false;
    bool m_isadviewShow = false;
    bool m_playError = false;
    bool m_isVariety = false;
    bool m_ComplexFlag = false;
    qint64 m_TimeNumber = 0;
    double m_systemVolumeBefore = 0;
    double m_TimingNumber = 0;
    qint64 m_currentTimeNumber = 0;
    qint64 m_movieNumq = 0;
    qint64 m_playInSourceNum = 0;
    qint64 m_startedSource = 0; // the source last started (m_playInSourceNum goes back to 0)
    bool m_startedSourcePrepared = false;
    PlayTitle::SourceWalk m_sourceWalk;
    bool m_panVertical = false;
    bool m_panRightHalf = false;
    QPointF m_panTranslation; // the pan's translation at its previous event
    bool m_leaving = false;
    // Set by a related-title pick: the new title starts at its first episode.
    bool m_startAtFirst = false;
    // Bumped by every start and every new title: an older answer finds it changed and stops.
    quint64 m_startGeneration = 0;
    quint64 m_titleGeneration = 0;

    platform::Timer m_timer;
    KVRplayVideoViewDelegate m_playDelegate;
    QPointer<PlayAddressResolver> m_resolver;
    QPointer<progressView> m_pro;
    QPointer<sourceUITableView> m_sourceUITableView;
    QPointer<KVRListVideoView> m_list;
    QPointer<KVRVideoShareView> m_share;

    QPointer<KVRplayVideoView> m_playView;
    QPointer<KVRSengmentedControl> m_sengment;
    QPointer<KVRSengmentedControl> m_sengment2;
    QPointer<platform::View> m_changeView;
    QPointer<platform::View> m_threeBtnView;
    QPointer<platform::TableView> m_tableView;
    QPointer<KVRGuessLikeView> m_guessLikeView;
    KVRFavouriteModel *m_favourite = nullptr;
    QPointer<platform::Button> m_collectionBtn;
    QPointer<platform::Button> m_sourceBtn;
    QPointer<platform::ImageView> m_sourceBtnImageView;
    QPointer<platform::TextView> m_introduceTextView;
    QPointer<platform::Label> m_commentLable;
    QPointer<platform::Button> m_singleButton;
    TitlePageAds *m_ads = nullptr;
};
