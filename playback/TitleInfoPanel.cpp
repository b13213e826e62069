/*
 * Builds and runs the title page's lower area. It has a section bar and an information area
 * switching between the episode list, the introduction and a comments placeholder. A bottom bar
 * holds a favourite button and, when downloads are on, a source button. build lays out the frame,
 * and showDetail, once the session has the detail and episodes, rebuilds the section bar and fills
 * the area. showRelated puts related titles below the list. The panel serves as data source and
 * delegate for the list and its segmented controls, reads episodes and the cursor from the
 * session, and reports picks by signals.
 */
#include "playback/TitleInfoPanel.h"

#include "playback/PlayTitleState.h"
#include "playback/TitlePageAds.h"
#include "playback/TitlePlaybackSession.h"
#include "playback/VarietyTableViewCell.h"
#include "shell/KVRBaseViewController.h"
#include "shell/PictureLoading.h"

#include "service/AppSettings.h"
#include "service/TextUtilities.h"

#include "resources/Images.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

#include <QFont>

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

QString text(const OptionalText &value)
{
    return value.value_or(QString());
}

// The narrow side is the portrait width, whatever the current orientation.
qreal narrowSide()
{
    const QRectF screen = platform::screenBounds();
    return std::min(screen.width(), screen.height());
}

bool landscapeNow()
{
    auto *app = platform::Application::shared();
    auto *window = app ? app->keyWindow() : nullptr;
    return window && platform::isLandscape(window->orientation());
}

} // namespace

TitleInfoPanel::TitleInfoPanel(TitlePlaybackSession *session, TitlePageAds *ads, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_ads(ads)
{}

TitleInfoPanel::~TitleInfoPanel() = default;

void TitleInfoPanel::build(QWidget *parent, qreal top)
{
    // A repeated build replaces the previous parts, and their destruction waits for the event
    // loop.
    for (QWidget *old : {static_cast<QWidget *>(m_sectionBar.data()), static_cast<QWidget *>(m_changeView.data()),
                         static_cast<QWidget *>(m_threeBtnView.data())}) {
        if (old)
            old->deleteLater();
    }
    m_parent = parent;
    // These belong to the old area, and showDetail makes them again.
    m_tableView = nullptr;
    m_pageBar = nullptr;
    m_singleButton = nullptr;

    const QRectF screen = platform::screenBounds();
    // Laid out in portrait terms whatever the orientation: W is the narrow side and H the long
    // side.
    const qreal W = std::min(screen.width(), screen.height());
    const qreal H = std::max(screen.width(), screen.height());
    m_sectionBar
        = new KVRSegmentedControl(0, top, W, {QStringLiteral("选集"), QStringLiteral("简介"), QStringLiteral("评论")},
                                  14, true, 60, nullptr, parent);
    m_sectionBar->show();

    const qreal infoY = m_sectionBar->frame().bottom() + 1;
    // The area runs from below the section bar to 45 above the long side, leaving room for the
    // bottom bar. On a 667-high screen with the bar ending at 260, the area is 362 high.
    m_changeView = new platform::View(QRectF(0, infoY, W, H - m_sectionBar->frame().bottom() - 45), parent);
    m_changeView->setBackgroundColor(Qt::white);
    m_changeView->show();

    m_threeBtnView = new platform::View(QRectF(0, m_changeView->frame().bottom(), W, 45), parent);
    m_threeBtnView->setBackgroundColor(Qt::white);
    auto *line = new platform::View(QRectF(0, 0, W, 1), m_threeBtnView);
    line->setBackgroundColor(kAccent);

    const bool switchOn = AppSettings::isDownloadSwitchOn();
    // With downloads off there is no source button and the favourite button takes the full width.
    // Otherwise each button takes half the width less 2, either side of a 1-wide separator.
    m_collectionBtn = new platform::Button(QRectF(0, 1, switchOn ? W / 2 - 2 : W, 44), m_threeBtnView);
    m_collectionBtn->setTitle(QStringLiteral("收藏"));
    m_collectionBtn->setTitleColor(kAccent);
    m_collectionBtn->setImage(resources::image(QStringLiteral("影片-底部收藏")));
    m_collectionBtn->addTarget([this](platform::Control *) { emit favouriteClicked(); }, platform::TouchUpInside, this);
    m_sourceBtn = nullptr;
    m_sourceBtnImageView = nullptr;
    if (switchOn) {
        auto *separator = new platform::View(QRectF(m_collectionBtn->frame().right(), 5, 1, 34), m_threeBtnView);
        separator->setBackgroundColor(kAccent);
        m_sourceBtn = new platform::Button(QRectF(separator->frame().right(), 1, W / 2 - 2, 44), m_threeBtnView);
        m_sourceBtn->addTarget([this](platform::Control *) { emit sourceClicked(); }, platform::TouchUpInside, this);
        auto *strip = new platform::ImageView(QRectF(0, 2, W / 2 - 2, 6), m_sourceBtn);
        strip->setImage(resources::image(QStringLiteral("更多.jpg")));
        strip->setContentMode(platform::ContentMode::ScaleAspectFit);
        // The icon sits a tenth of the width in, and setSourceLogo later replaces it with the
        // picked source's logo.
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

void TitleInfoPanel::showRelated()
{
    auto *footer = new GuessLikeView(m_session->relatedTitles(), narrowSide());
    footer->setDelegate(this);
    if (m_guessLikeView)
        m_guessLikeView->deleteLater();
    m_guessLikeView = footer;
    if (m_tableView)
        m_tableView->setTableFooterView(footer);
}

void TitleInfoPanel::showDetail()
{
    if (!m_changeView || !m_sectionBar)
        return;
    const auto &list = m_session->episodes();
    const qreal W = narrowSide();
    const auto &detail = m_session->detail();
    const bool hasIntroduction = detail && !KVRBaseViewController::stringIsNullOrEmpty(detail->Introduction());
    const QRectF barFrame = m_sectionBar->frame();
    // The section bar is replaced rather than edited, keeping its place, so the introduction tab
    // appears only when there is an introduction. The new bar reports to this panel, unlike the
    // one build made.
    m_sectionBar->deleteLater();
    QStringList titles {QStringLiteral("选集")};
    if (hasIntroduction)
        titles << QStringLiteral("简介");
    titles << QStringLiteral("评论");
    m_sectionBar = new KVRSegmentedControl(0, barFrame.y(), W, titles, 14, true, 60, this, m_parent);
    // Starts hidden when the page is already in landscape.
    m_sectionBar->setHidden(landscapeNow());

    // The information area.
    for (QWidget *child : m_changeView->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->deleteLater();
    // The area's previous children are removed above, so showDetail can run again for a new title.
    const qreal w = m_changeView->frame().width();
    const qreal h = m_changeView->frame().height();
    // The list leaves the lowest 45 of the area free, and the ads part then receives both the area
    // and the list.
    m_tableView = new platform::TableView(QRectF(0, 0, w, h - 45), platform::TableViewStyle::Plain, m_changeView);
    m_tableView->setBackgroundColor(grey(238));
    m_tableView->registerCell(SeriesTableViewCell::kReuseIdentifier, [] { return new SeriesTableViewCell(); });
    m_tableView->registerCell(VarietyTableViewCell::kReuseIdentifier, [] { return new VarietyTableViewCell(); });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    if (m_guessLikeView)
        m_tableView->setTableFooterView(m_guessLikeView);
    m_tableView->show();
    m_ads->makeStripBanner(m_changeView, m_tableView);
    // The comment label and the introduction cover the whole area and start hidden; the section
    // bar decides which of them shows.
    m_commentLabel = new platform::Label(QRectF(0, 0, w, h), m_changeView);
    m_commentLabel->setText(QStringLiteral("暂无评论"));
    m_commentLabel->setTextColor(grey(100));
    m_commentLabel->setFont(systemFont(16));
    m_commentLabel->setTextAlignment(platform::TextAlignment::Center);
    m_commentLabel->setHidden(true);
    m_introduceTextView = nullptr;
    if (hasIntroduction) {
        m_introduceTextView = new platform::TextView(QRectF(0, 0, w, h), m_changeView);
        m_introduceTextView->setText(text(detail->Introduction()));
        m_introduceTextView->setTextColor(grey(100));
        m_introduceTextView->setFont(systemFont(16));
        m_introduceTextView->setEditable(false);
        m_introduceTextView->setHidden(true);
    }

    m_pageBar = nullptr;
    m_singleButton = nullptr;
    // A single episode gets one accent button as the header instead of a page bar. No rows follow,
    // because numberOfRows returns 0 below two episodes.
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
        // With several episodes a page bar is always made, so showPage has a target. When the rule
        // says not to show it, the bar is parked hidden in the area.
        m_pageBar = new KVRSegmentedControl(0, 0, W, PlayTitle::pageTitles(list.size()), 14, false, 60, this);
        if (PlayTitle::showsPageBar(list.size(), m_session->isVariety()))
            m_tableView->setTableHeaderView(m_pageBar);
        else {
            m_pageBar->setParent(m_changeView);
            m_pageBar->hide();
        }
    }
    m_changeView->setBackgroundColor(grey(238));
    m_tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    m_tableView->reloadData();
}

void TitleInfoPanel::showPage(int page)
{
    if (m_pageBar)
        m_pageBar->changeSegmentedControlWithIndex(page);
}

void TitleInfoPanel::reload()
{
    if (m_tableView)
        m_tableView->reloadData();
}

void TitleInfoPanel::setHidden(bool hidden)
{
    for (QWidget *part : {static_cast<QWidget *>(m_sectionBar.data()), static_cast<QWidget *>(m_changeView.data()),
                          static_cast<QWidget *>(m_threeBtnView.data())}) {
        if (part)
            part->setHidden(hidden);
    }
}

void TitleInfoPanel::setFavouriteState(FavouriteModel::State state, int tag)
{
    if (!m_collectionBtn)
        return;
    m_collectionBtn->setTag(tag);
    m_collectionBtn->setImage(resources::image(FavouriteModel::bottomBarImage(state)));
}

void TitleInfoPanel::setSourceLogo(const QString &logoAddress, const QImage &image)
{
    if (!m_sourceBtnImageView)
        return;
    if (!image.isNull())
        m_sourceBtnImageView->setImage(QPixmap::fromImage(image));
    else
        PictureLoading::setKvrImageWithURL(m_sourceBtnImageView, logoAddress,
                                           resources::image(QStringLiteral("其他.png")));
}

void TitleInfoPanel::hySegmentedControlSelectAtIndex(qint64 index, KVRSegmentedControl *segmented)
{
    if (segmented == m_pageBar) {
        m_session->showPage(int(index));
        return;
    }
    if (segmented != m_sectionBar)
        return;
    // The tabs depend on whether showDetail made an introduction. With one they are list,
    // introduction and comments; without one they are list and comments, so index 1 means
    // comments.
    const bool withIntroduction = m_introduceTextView != nullptr;
    const int count = withIntroduction ? 3 : 2;
    if (index < 0 || index >= count)
        return;
    const bool list = index == 0;
    const bool introduction = withIntroduction && index == 1;
    const bool comments = index == count - 1;
    if (m_tableView)
        m_tableView->setHidden(!list);
    // The ads part is told whether the list is shown.
    m_ads->setListShown(list);
    if (m_introduceTextView)
        m_introduceTextView->setHidden(!introduction);
    if (m_commentLabel)
        m_commentLabel->setHidden(!comments);
}

int TitleInfoPanel::numberOfRows(platform::TableView *, int)
{
    const auto &episodes = m_session->episodes();
    // Fewer than two episodes give no rows, since a single episode lives in the header.
    if (episodes.size() < 2)
        return 0;
    // Varieties get one row per episode.
    if (m_session->isVariety())
        return int(episodes.size());
    // Series rows hold five episodes each, rounded up over the current page's range. A range with
    // first 0 and last 20 gives (20 - 0 + 4) / 5 = 4 rows.
    const auto [first, last] = m_session->cursor().pageRange(m_session->cursor().selectIndex);
    return int((last - first + 4) / 5);
}

std::optional<qreal> TitleInfoPanel::heightForRow(platform::TableView *, const platform::IndexPath &)
{
    if (m_session->isVariety())
        return VarietyTableViewCell::kRowHeight;
    // Series rows scale with the narrow side: for 375 the height is (375 - 10) / 10 + 3 = 39.5.
    return SeriesTableViewCell::rowHeight(narrowSide());
}

platform::TableViewCell *TitleInfoPanel::cellForRow(platform::TableView *tableView,
                                                    const platform::IndexPath &indexPath)
{
    const auto &cursor = m_session->cursor();
    if (m_session->isVariety()) {
        auto *cell = static_cast<VarietyTableViewCell *>(
            tableView->dequeueReusableCell(VarietyTableViewCell::kReuseIdentifier, indexPath));
        const auto &episode = m_session->episodes().value(indexPath.row);
        cell->fill(episode ? episode->Tag() : std::nullopt, episode ? episode->Introduction() : std::nullopt,
                   cursor.historyRecord == QString::number(indexPath.row + 1));
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        return cell;
    }
    auto *cell = static_cast<SeriesTableViewCell *>(
        tableView->dequeueReusableCell(SeriesTableViewCell::kReuseIdentifier, indexPath));
    // Cells are reused, so the delegate is set again on every fill.
    cell->setDelegate(this);
    QStringList tags;
    // The tags of the whole current page are passed, and fillRow takes this row's share of them.
    for (const auto &episode : m_session->episodesOnPage())
        tags << (episode ? text(episode->Tag()) : QString());
    cell->fillRow(tags, indexPath.row, cursor.highlightedPosition());
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    return cell;
}

void TitleInfoPanel::seriesTableViewBtnDelegate(SeriesTableViewCell *cell, int index)
{
    if (!m_tableView)
        return;
    // A cell the list no longer places yields a default index path rather than none.
    const platform::IndexPath path = m_tableView->indexPathForCell(cell).value_or(platform::IndexPath {});
    emit seriesPicked(path.row, index);
}

void TitleInfoPanel::didSelectRow(platform::TableView *, const platform::IndexPath &indexPath)
{
    // Series rows are picked through their buttons, so only variety rows report a row tap.
    if (m_session->isVariety())
        emit varietyPicked(indexPath.row);
}

void TitleInfoPanel::guessLikeViewDidPick(GuessLikeView *, int index, std::shared_ptr<KVRVideoInfoModel>)
{
    // Only the index is passed on; the picked model is not used here.
    emit relatedPicked(index);
}
