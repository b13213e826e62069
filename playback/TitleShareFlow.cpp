#include "playback/TitleShareFlow.h"

#include "playback/PlayViewController.h"
#include "playback/TitlePlaybackSession.h"
#include "shell/PictureLoading.h"

#include "service/AppSettings.h"

#include "components/imageloader/ImageLoader.h"

#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

TitleShareFlow::TitleShareFlow(PlayViewController *page)
    : QObject(page)
    , m_page(page)
{}

TitleShareFlow::~TitleShareFlow()
{
    // The panel sits on the window, not on the page.
    delete m_panel;
}

void TitleShareFlow::removePanel()
{
    if (m_panel)
        m_panel->removeShareHorizontalView();
}

void TitleShareFlow::share()
{
    KVRPlayVideoView *player = m_page->playView();
    if (!player)
        return;
    if (!player->name()->isHidden()) {
        m_panelRows = VideoShareRows::current();
        auto *panel = new KVRVideoShareView(player->frame(), m_panelRows.dataArray, m_panelRows.imgs);
        panel->setDelegate(this);
        m_panel = panel;
        player->operationView()->setHidden(true);
        player->backAndShare()->setHidden(true);
        player->adViewBanner()->setHidden(true);
        platform::Application::setSharedStatusBarHidden(true);
        panel->showShareHorizontalView(player);
        return;
    }
    using components::ShareTarget;
    const QList<ShareTarget> targets = AppSettings::isDownloadSwitchOn()
        ? QList<ShareTarget> {ShareTarget::SinaWeibo, ShareTarget::QZone, ShareTarget::WeChatTimeline}
        : QList<ShareTarget> {ShareTarget::SinaWeibo, ShareTarget::WeChatTimeline};
    QPointer<TitleShareFlow> self(this);
    withShareImage([self, targets](const QImage &image) {
        if (!self)
            return;
        auto &kit = components::ShareKit::shared();
        kit.presentShareSheet(self->m_page, kit.appKey(), self->shareText(), image, targets, self.data());
    });
}

QString TitleShareFlow::shareText() const
{
    const auto &title = m_page->session()->title();
    const QString name = title ? title->Name().value_or(QString()) : QString();
    return QStringLiteral("我在Corvanta看了《%1》影片，非常不错，大家一起看看吧!%2")
        .arg(name, AppSettings::text(SettingsKey::ShareUrl).value_or(QString()));
}

void TitleShareFlow::withShareImage(std::function<void(const QImage &)> use)
{
    const TitlePlaybackSession *session = m_page->session();
    if (!session->imageData().isEmpty()) {
        use(QImage::fromData(session->imageData()));
        return;
    }
    const auto address = PictureLoading::pictureAddress(session->title() ? session->title()->Picture() : std::nullopt);
    if (!address) {
        use(QImage());
        return;
    }
    components::ImageLoader::shared()->loadImage(QUrl(*address), components::ImageLoader::NoOptions, this,
                                                 [use](const QImage &image, const QUrl &) { use(image); });
}

void TitleShareFlow::KVRVideoShareViewDidSelectItem(KVRVideoShareView *view, platform::CollectionView *,
                                                    const platform::IndexPath &indexPath)
{
    shareViewWithType(view ? m_panelRows.targets : VideoShareRows::current().targets, indexPath.row);
}

void TitleShareFlow::shareViewWithType(const QList<components::ShareTarget> &targets, int row)
{
    if (row < 0 || row >= targets.size())
        return;
    const components::ShareTarget target = targets.at(row);
    QPointer<TitleShareFlow> self(this);
    withShareImage([self, target](const QImage &image) {
        if (!self)
            return;
        components::ShareKit::shared().postSNS({target}, self->shareText(), image, self->m_page,
                                               [self](const components::ShareResponse &response) {
                                                   if (!self)
                                                       return;
                                                   self->removePanel();
                                                   if (response.responseCode == components::ShareResponse::Success)
                                                       self->m_page->showSuccess(QStringLiteral("分享成功"));
                                                   self->m_page->turnToLandscape();
                                               });
    });
}

void TitleShareFlow::didCloseShareScreen(int screenKind)
{
    if (screenKind == components::ShareSheetScreen)
        m_page->turnToPortrait();
}
