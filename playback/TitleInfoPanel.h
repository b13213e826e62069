#pragma once

#include "playback/FavouriteModel.h"
#include "playback/GuessLikeView.h"
#include "playback/SeriesTableViewCell.h"
#include "shell/KVRSegmentedControl.h"

#include "platform/lists/TableView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

#include <QObject>
#include <QPointer>

class TitlePlaybackSession;
class TitlePageAds;

// The part of the title page under the player: the bar of 选集 / 简介 / 评论, the episode list
// (a page bar of 20 and rows of five buttons for a series, one row per episode for a variety
// show, a single button for one episode) with the related titles at its foot, the introduction,
// the comments, and the foot with the favourite and source buttons. It shows what the session
// holds and reports the user's picks as signals; it starts nothing itself.
class TitleInfoPanel : public QObject,
                       public KVRSegmentedControlDelegate,
                       public SeriesTableViewCellDelegate,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate,
                       public GuessLikeViewDelegate
{
    Q_OBJECT
public:
    TitleInfoPanel(TitlePlaybackSession *session, TitlePageAds *ads, QObject *parent = nullptr);
    ~TitleInfoPanel() override;

    // Builds the bar, the information area and the foot in `parent` from `top` down, in place
    // of any earlier ones.
    void build(QWidget *parent, qreal top);
    // The detail is in: the bar, the lists, the introduction and the comments anew.
    void showDetail();
    // The related titles are in.
    void showRelated();
    // The page bar turns to page `page`; the list redraws.
    void showPage(int page);
    void reload();
    void setHidden(bool hidden);
    void setFavouriteState(FavouriteModel::State state, int tag);
    // The source button shows the picked source's logo (the image, else the address's).
    void setSourceLogo(const QString &logoAddress, const QImage &image);

    KVRSegmentedControl *sectionBar() const { return m_sectionBar; }
    KVRSegmentedControl *pageBar() const { return m_pageBar; }
    platform::View *changeView() const { return m_changeView; }
    platform::View *threeBtnView() const { return m_threeBtnView; }
    platform::TableView *tableView() const { return m_tableView; }
    GuessLikeView *guessLikeView() const { return m_guessLikeView; }
    platform::Button *collectionBtn() const { return m_collectionBtn; }
    platform::Button *sourceBtn() const { return m_sourceBtn; }
    platform::ImageView *sourceBtnImageView() const { return m_sourceBtnImageView; }
    platform::TextView *introduceTextView() const { return m_introduceTextView; }
    platform::Label *commentLabel() const { return m_commentLabel; }
    platform::Button *singleEpisodeButton() const { return m_singleButton; }

    // KVRSegmentedControlDelegate
    void hySegmentedControlSelectAtIndex(qint64 index, KVRSegmentedControl *segmented) override;
    // SeriesTableViewCellDelegate
    void seriesTableViewBtnDelegate(SeriesTableViewCell *cell, int index) override;
    // Lists.
    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    // GuessLikeViewDelegate
    void guessLikeViewDidPick(GuessLikeView *view, int index, std::shared_ptr<KVRVideoInfoModel> title) override;

signals:
    // Button `button` of row `row` of the series list.
    void seriesPicked(int row, int button);
    // A row of the variety list: the episode's index.
    void varietyPicked(qint64 index);
    void relatedPicked(int item);
    void favouriteClicked();
    void sourceClicked();

private:
    TitlePlaybackSession *m_session;
    TitlePageAds *m_ads;
    QPointer<QWidget> m_parent;
    QPointer<KVRSegmentedControl> m_sectionBar;
    QPointer<KVRSegmentedControl> m_pageBar;
    QPointer<platform::View> m_changeView;
    QPointer<platform::View> m_threeBtnView;
    QPointer<platform::TableView> m_tableView;
    QPointer<GuessLikeView> m_guessLikeView;
    QPointer<platform::Button> m_collectionBtn;
    QPointer<platform::Button> m_sourceBtn;
    QPointer<platform::ImageView> m_sourceBtnImageView;
    QPointer<platform::TextView> m_introduceTextView;
    QPointer<platform::Label> m_commentLabel;
    QPointer<platform::Button> m_singleButton;
};
