/*
 * Shows the TV live classes as rows of two entries each and opens the channel list of a tapped
 * class. Each cell lays out an icon and a name in each of its two areas. A tap gives the area a
 * short grey flash and passes the entry to the cell's delegate, unless Live::isEmptyEntry rejects
 * it. The controller is each cell's delegate and pushes a LiveListViewController set to that
 * class.
 */
#include "live/TVLiveViewController.h"

#include "live/LiveListViewController.h"

#include "components/imageloader/ImageViewLoading.h"
#include "resources/Images.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationController.h"

#include <QUrl>

namespace {

const QColor kLightGrey(211, 211, 211);

} // namespace

// ---------------------------------------------------------------------------------------------
// TVLiveClassTableViewCell

TVLiveClassTableViewCell::TVLiveClassTableViewCell()
    : LiveRowCell(kIdentifier)
{
    // Each row has two areas, and each area gets its own image and name.
    for (int i = 0; i < 2; ++i) {
        m_images[i] = new platform::ImageView(area(i));
        m_images[i]->setContentMode(platform::ContentMode::ScaleAspectFit);
        m_names[i] = new platform::Label(area(i));
        m_names[i]->setFont(platform::systemFont(15));
        m_names[i]->setTextColor(QColor(51, 51, 51));
        m_names[i]->setTextAlignment(platform::TextAlignment::Center);
    }
}

void TVLiveClassTableViewCell::layoutArea(int area, qreal width, qreal)
{
    // The 70 × 70 icon is centred: an area 160 wide places it at x 45. The name sits below at y
    // 88, inset 5 on each side.
    m_images[area]->setFrame(QRectF((width - 70) / 2, 12, 70, 70));
    m_names[area]->setFrame(QRectF(5, 88, width - 10, 22));
}

void TVLiveClassTableViewCell::fill(int area, const LiveChannelModel &liveClass)
{
    m_names[area]->setText(liveClass.Name().value_or(QString()));
    // A missing icon gives an empty URL, and the default image is the placeholder.
    components::setImageWithURL(m_images[area], QUrl(liveClass.Icon().value_or(QString())),
                                resources::image(QStringLiteral("默认加载图")), components::ImageLoader::RefreshCached);
}

void TVLiveClassTableViewCell::playWithEntry(const LiveChannelModel &liveClass)
{
    if (Live::isEmptyEntry(liveClass))
        return;
    // The delegate is optional; without one the tap does nothing.
    if (auto *d = m_delegate.get())
        d->enterTheChannels(liveClass);
}

void TVLiveClassTableViewCell::tapped(platform::View *half, const LiveChannelModel &liveClass)
{
    // The QPointer keeps the animation blocks from touching an area that is gone. The area flashes
    // light grey over 100 ms and then returns to white.
    QPointer<platform::View> area(half);
    platform::Animation::animate(
        100,
        [area] {
            if (area)
                area->setBackgroundColor(kLightGrey);
        },
        [area](bool) {
            if (area)
                area->setBackgroundColor(Qt::white);
        });
    // The entry opens right away and does not wait for the flash to finish.
    playWithEntry(liveClass);
}

// ---------------------------------------------------------------------------------------------
// TVLiveViewController

TVLiveViewController::TVLiveViewController(QObject *parent)
    : LiveGridList(kRowHeight, TVLiveClassTableViewCell::kIdentifier, parent)
{
    setModel(LiveListModel::classes(this));
}

TVLiveViewController::~TVLiveViewController() = default;

void TVLiveViewController::viewDidLoad()
{
    LiveGridList::viewDidLoad();
    navigationItem()->setTitle(QStringLiteral("电视直播"));
    table()->setSeparatorInset({0, 0, 0, 0});
    table()->setLayoutMargins({0, 0, 0, 0});
}

LiveRowCell *TVLiveViewController::makeCell()
{
    auto *cell = new TVLiveClassTableViewCell;
    // The controller is set as the delegate of every cell it makes, so taps reach
    // enterTheChannels.
    cell->setDelegate(this);
    return cell;
}

void TVLiveViewController::enterTheChannels(const LiveChannelModel &liveClass)
{
    auto *channels = new LiveListViewController;
    channels->setLiveClass(liveClass);
    // Without a navigation controller the new screen would have no owner, so it is deleted.
    if (auto *navigation = navigationController())
        navigation->pushViewController(channels, true);
    else
        delete channels;
}

void TVLiveViewController::willDisplayCell(platform::TableView *, platform::TableViewCell *cell,
                                           const platform::IndexPath &)
{
    // Zero insets and margins on each cell match those set on the table in viewDidLoad, so
    // separators run edge to edge.
    cell->setSeparatorInset({0, 0, 0, 0});
    cell->setLayoutMargins({0, 0, 0, 0});
}
