#pragma once

#include "playback/FavouriteModel.h"
#include "playback/KVRListVideoView.h"
#include "playback/KVRPlayVideoView.h"
#include "playback/SourceTableView.h"
#include "playback/TitleControlsBinder.h"
#include "playback/TitleInfoPanel.h"
#include "playback/TitlePlaybackSession.h"
#include "playback/TitleShareFlow.h"
#include "shell/ApplicationNotices.h"
#include "shell/KVRBaseViewController.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>

class TitlePageAds;

// The title page: the player on top, the episode list, introduction and comments below, the
// favourite and source buttons at the foot; the player fills the screen in landscape.
//
// Openers create the page, call the setters below before its view loads and push it:
//   setModel() always; from the watch history also setCurrentRecentNumber(),
//   setRecentTimeNumber(), setImageData() and setIsFromRecent(true); from the rate-the-app
//   screen setIsEvaluation(true) and setClassController().
//
// The page keeps its life cycle, rotation, panels and wiring: what plays is the session's
// (TitlePlaybackSession), the player controls are the binder's (TitleControlsBinder), the part
// under the player is the info panel's (TitleInfoPanel) and sharing is the share flow's
// (TitleShareFlow). The page makes no request itself.
class PlayViewController : public KVRBaseViewController,
                           public KVRBackToApplicationsDelegate,
                           public SourceTableViewDelegate,
                           public KVRListVideoViewDelegate
{
    Q_OBJECT
public:
    explicit PlayViewController(QObject *parent = nullptr);
    ~PlayViewController() override;

    // The opening contract.
    const std::shared_ptr<KVRVideoInfoModel> &Model() const { return m_session->title(); }
    void setModel(std::shared_ptr<KVRVideoInfoModel> model) { m_session->setTitle(std::move(model)); }
    bool isFromRecent() const { return m_session->isFromRecent(); }
    void setIsFromRecent(bool fromRecent) { m_session->setIsFromRecent(fromRecent); }
    qint64 currentRecentNumber() const { return m_session->currentRecentNumber(); }
    void setCurrentRecentNumber(qint64 index) { m_session->setCurrentRecentNumber(index); }
    qint64 recentTimeNumber() const { return m_session->recentTimeNumber(); }
    void setRecentTimeNumber(qint64 ms) { m_session->setRecentTimeNumber(ms); }
    const QByteArray &imageData() const { return m_session->imageData(); }
    void setImageData(const QByteArray &data) { m_session->setImageData(data); }
    bool isEvaluation() const { return m_isEvaluation; }
    void setIsEvaluation(bool evaluation) { m_isEvaluation = evaluation; }
    platform::ViewController *classController() const { return m_classController; }
    void setClassController(platform::ViewController *controller) { m_classController = controller; }

    // The pieces.
    TitlePlaybackSession *session() const { return m_session; }
    TitleControlsBinder *controls() const { return m_controls; }
    TitleInfoPanel *infoPanel() const { return m_info; }
    TitleShareFlow *shareFlow() const { return m_shareFlow; }
    KVRPlayVideoView *playView() const { return m_playView; }
    FavouriteModel *favourite() const { return m_favourite; }
    // The interstitial and the two banners.
    TitlePageAds *ads() const { return m_ads; }

    // The favourite: asks for the state, toggles it (both favourite buttons share it).
    void checkIsCollected();
    void CollectClick();
    // The source button; the picker reports its pick to sendBackPicture().
    void sourceClick();
    void sendBackPicture(const QString &logoAddress, int index, const QImage &image) override;
    SourceTableView *SourceTableViewShown() const { return m_sourceTableView; }
    // KVRListVideoViewDelegate: a pick in the landscape episode panel (the row is the
    // episode's absolute index).
    void KVRListVideoWithAtIndex(KVRListVideoView *view, const platform::IndexPath &indexPath) override;
    // The landscape episode panel while it is shown.
    KVRListVideoView *list() const { return m_list; }
    // Tears the player down and leaves the page (the back action in portrait).
    void goBack();
    // The desktop's back inputs, once the ad and the panels over the player have closed (they
    // take the inputs first): what the player's back button does now, nothing while the
    // interstitial locks it.
    bool answerBackInput() override;

    // KVRBackToApplicationsDelegate
    void OutApplication() override;
    void backApplication() override;

    // Rotation.
    bool shouldAutorotate() const override { return true; }
    platform::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const override;
    void willAnimateRotationToInterfaceOrientation(platform::InterfaceOrientation orientation, int durationMs) override;
    bool prefersStatusBarHidden() const override;

    static constexpr int kCollectedTag = FavouriteModel::kFavouriteTag;
    static constexpr int kNotCollectedTag = FavouriteModel::kNotFavouriteTag;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void bindSession();
    void subViewS();
    void PortraitToLandscape();
    void toPortrait();
    void setCollectedState(FavouriteModel::State state);
    void stopCurrentPlayback();
    void playLocalCopy(const QString &fileName);
    void releasePlayer();

    // The player's outcomes and intents the page itself answers.
    void onPrepared();
    void onError();
    void onComplete();
    void onBack();
    void onListClick();

    TitlePlaybackSession *m_session;
    TitleControlsBinder *m_controls;
    FavouriteModel *m_favourite;
    TitlePageAds *m_ads;
    TitleInfoPanel *m_info;
    TitleShareFlow *m_shareFlow;

    QPointer<platform::ViewController> m_classController;
    bool m_isEvaluation = false;
    bool m_leaving = false;
    qint64 m_lastTickPosition = 0;

    QPointer<KVRPlayVideoView> m_playView;
    QPointer<SourceTableView> m_sourceTableView;
    QPointer<KVRListVideoView> m_list;
};
