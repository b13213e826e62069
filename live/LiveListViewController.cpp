/*
 * The channel list of one live class: LiveListTableViewCell draws each half as a picture over two
 * labels and reports taps to its delegate, and LiveListViewController builds the list through
 * LiveGridList, loads the class's channels and presents the player with the tapped channel and the
 * whole list.
 */
#include "live/LiveListViewController.h"

#include "live/LivePlayViewController.h"

#include "components/imageloader/ImageViewLoading.h"
#include "resources/Images.h"

#include "platform/ui/Fonts.h"

#include <QUrl>

// ---------------------------------------------------------------------------------------------
// LiveListTableViewCell

LiveListTableViewCell::LiveListTableViewCell()
    : LiveRowCell(kIdentifier)
{
    for (int i = 0; i < 2; ++i) {
        Half &half = m_halves[i];
        half.picture = new platform::ImageView(area(i));
        half.picture->setContentMode(platform::ContentMode::ScaleAspectFill);
        half.picture->setClipsToBounds(true);
        half.picture->setCornerRadius(4);
        half.name = new platform::Label(area(i));
        half.name->setFont(platform::systemFont(15, true));
        half.name->setTextColor(QColor(51, 51, 51));
        half.nowProgram = new platform::Label(area(i));
        half.nowProgram->setFont(platform::systemFont(13));
        half.nowProgram->setTextColor(QColor(46, 148, 220));
    }
}

void LiveListTableViewCell::layoutArea(int area, qreal width, qreal height)
{
    const Half &half = m_halves[area];
    // Example: an area 187.5 by 159 gives a picture 171.5 wide and min(159 + 1 - 64, 171.5 × 9 /
    // 16) = min(96, 96.47) = 96 high; the name then sits at y 110 and the programme at y 132,
    // ending at 150.
    const qreal pictureWidth = width - 16;
    const qreal pictureHeight = std::min(height + 1 - 64, pictureWidth * 9 / 16);
    half.picture->setFrame(QRectF(8, 8, pictureWidth, pictureHeight));
    half.name->setFrame(QRectF(8, pictureHeight + 14, pictureWidth, 20));
    half.nowProgram->setFrame(QRectF(8, pictureHeight + 36, pictureWidth, 18));
}

void LiveListTableViewCell::fill(int area, const LiveChannelModel &channel)
{
    const Half &half = m_halves[area];
    half.name->setText(channel.Name().value_or(QString()));
    half.nowProgram->setText(channel.NowProgram().value_or(QString()));
    components::setImageWithURL(half.picture, QUrl(channel.Picture().value_or(QString())),
                                resources::image(QStringLiteral("央视内容页")), components::ImageLoader::RefreshCached);
}

void LiveListTableViewCell::playWithEntry(const LiveChannelModel &channel)
{
    // Taps on empty entries, including the empty model passed for a null entry, open nothing.
    if (Live::isEmptyEntry(channel))
        return;
    // A tap with no delegate set does nothing.
    if (auto *d = m_delegate.get())
        d->playTheLiveWithChannel(channel);
}

// ---------------------------------------------------------------------------------------------
// LiveListViewController

LiveListViewController::LiveListViewController(QObject *parent)
    : LiveGridList(kRowHeight, LiveListTableViewCell::kIdentifier, parent)
{}

LiveListViewController::~LiveListViewController() = default;

void LiveListViewController::setLiveClass(const LiveChannelModel &liveClass)
{
    m_liveClass = liveClass;
    setModel(LiveListModel::channels(liveClass.Id().value_or(QString()), this));
}

void LiveListViewController::viewDidLoad()
{
    // Without a class set before the view loads, an empty class is used, so the channels are asked
    // for with an empty id and the title stays empty.
    if (!model())
        setLiveClass({});
    LiveGridList::viewDidLoad();
    setTitle(m_liveClass.Name().value_or(QString()));
}

LiveRowCell *LiveListViewController::makeCell()
{
    auto *cell = new LiveListTableViewCell;
    cell->setDelegate(this);
    return cell;
}

void LiveListViewController::loaded(bool success)
{
    // Separators turn transparent only after a successful load; a failed load keeps them as they
    // were.
    if (success)
        table()->setSeparatorColor(Qt::transparent);
}

void LiveListViewController::playTheLiveWithChannel(const LiveChannelModel &channel)
{
    auto *player = new LivePlayViewController;
    player->setChannel(channel);
    player->setChannels(listDataSource());
    presentViewController(player, true);
}
