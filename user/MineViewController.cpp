/*
 * Builds the personal tab's root screen. viewDidLoad makes the grouped menu table, applies the
 * current network status, registers with the application for network and push notices, and adds
 * the bar button. Rows come from MineMenu, and taps go through the replaceable router. Network
 * changes move the table's top edge and show or remove the banner. Message notices and each
 * appearance reload the table, so the messages row copies whether the tab bar's unread dot is
 * showing.
 */
#include "user/MineViewController.h"

#include "shell/ApplicationSlots.h"

#include "resources/Images.h"

#include "service/AppSettings.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/TabBarController.h"

namespace {

const QColor kBarTextGrey(207, 207, 207);

// A menu row; the messages row carries a copy of the tab bar's unread dot at seven eighths of
// the row's width, centred vertically.
class MineMenuCell : public platform::TableViewCell
{
public:
    // Value1 puts the detail text on the right. The reuse identifier matches the one cellForRow
    // dequeues.
    MineMenuCell()
        : platform::TableViewCell(platform::TableViewCellStyle::Value1, QStringLiteral("cell"))
    {
        setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
    }

    // The dot, made on first need and reused.
    platform::View *dot()
    {
        // The dot is created hidden, so a new dot shows nothing until the caller decides.
        if (!m_dot) {
            m_dot = new platform::View(this);
            m_dot->setBackgroundColor(Qt::red);
            // A 3.5 radius on the 7-point square makes the dot round.
            m_dot->setCornerRadius(3.5);
            m_dot->setClipsToBounds(true);
            m_dot->setTag(MineViewController::kDotTag);
            m_dot->setHidden(true);
            placeDot();
        }
        return m_dot;
    }
    platform::View *existingDot() const { return m_dot; }

    void layoutSubviews() override
    {
        platform::TableViewCell::layoutSubviews();
        placeDot();
    }

private:
    void placeDot()
    {
        if (!m_dot)
            return;
        const QRectF bounds = this->bounds();
        // On a 320 by 44 cell the dot's frame is x 280, y 18.5, 7 by 7, so its centre sits at
        // height 22.
        m_dot->setFrame(QRectF(0.875 * bounds.width(), bounds.height() / 2 - 3.5, 7, 7));
        // Raised so that views laid out by the base class don't cover it.
        m_dot->raise();
    }

    // QPointer turns null if the dot is destroyed, and dot() would then make a new one.
    QPointer<platform::View> m_dot;
};

} // namespace

MineViewController::MineViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_router(std::make_unique<MineRouter>())
{}

MineViewController::~MineViewController() = default;

void MineViewController::setRouter(std::unique_ptr<MineRouter> router)
{
    // A null router falls back to the default one, so m_router is never null when taps arrive.
    m_router = router ? std::move(router) : std::make_unique<MineRouter>();
}

void MineViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    // The table is built at the current top first; the status below then moves it if the banner
    // shows.
    addSubViewTable();
    networkStatusChanged(KVRSharedManager::startManger()->NetworkStatus());
    if (ApplicationSlots *app = ApplicationSlots::current()) {
        app->setPushDelegate(this);
        app->setNetDelegateMine(this);
    }
    setNavigationView();
    m_tableview->setSeparatorInset({0, 0, 0, 0});
    m_tableview->setLayoutMargins({0, 0, 0, 0});
}

void MineViewController::viewWillAppear(bool animated)
{
    KVRBaseViewController::viewWillAppear(animated);
    // Reloaded on each appearance so the messages row's dot follows the tab bar's.
    if (m_tableview)
        m_tableview->reloadData();
}

void MineViewController::addSubViewTable()
{
    const QRectF bounds = view()->bounds();
    // Fills the view below m_top. The autoresizing mask keeps the table sized with the view
    // afterwards.
    m_tableview = new platform::TableView(QRectF(0, m_top, bounds.width(), bounds.height() - m_top),
                                          platform::TableViewStyle::Grouped, view());
    m_tableview->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_tableview->setDataSource(this);
    m_tableview->setDelegate(this);
}

void MineViewController::setNavigationView()
{
    auto *button = new platform::Button(platform::ButtonType::System);
    button->setFrame(QRectF(0, 0, 40, 44));
    button->setTitle(QStringLiteral("声明"));
    button->setTitleColor(kBarTextGrey);
    button->setFont(platform::systemFontOfWeight(18, platform::FontWeight::Regular));
    button->addTarget([this](platform::Control *) { leftClick(); }, platform::TouchUpInside, this);
    m_leftButton = button;
    navigationItem()->setLeftBarButtonItem(new platform::BarButtonItem(button));
}

void MineViewController::leftClick()
{
    m_router->open(this, MineDestination::Disclaimer, QString());
}

void MineViewController::networkStatusChanged(AppNetworkStatus status)
{
    const std::optional<bool> shown = MineMenu::bannerShown(status);
    // An unknown status changes nothing and does not even create the banner.
    if (!shown)
        return;
    // The banner is made once and kept; later statuses only show or remove it.
    if (!m_promptsview)
        m_promptsview = new KVRPromptsView(QRectF());
    setTop(MineMenu::tableTop(*shown));
    if (*shown)
        m_promptsview->show(QStringLiteral("当前网络不可用！"), view());
    else
        m_promptsview->remove();
}

void MineViewController::setTop(qreal top)
{
    m_top = top;
    if (m_tableview) {
        const QRectF bounds = view()->bounds();
        // In a 320 by 568 view with the banner, the table's frame starts at y 40 and is 528 tall.
        m_tableview->setFrame(QRectF(0, top, bounds.width(), bounds.height() - top));
    }
}

void MineViewController::updateNet(AppNetworkStatus status)
{
    networkStatusChanged(status);
}

void MineViewController::updateMessage()
{
    if (m_tableview)
        m_tableview->reloadData();
}

bool MineViewController::tabDotShown()
{
    platform::TabBarController *tabs = tabBarController();
    if (!tabs)
        return false;
    // The dot is found by kDotTag on the tab bar. No tab bar, or no view with that tag, counts as
    // not shown.
    QWidget *dot = tabs->tabBar()->viewWithTag(kDotTag);
    return dot && !dot->isHidden();
}

int MineViewController::numberOfSections(platform::TableView *)
{
    return MineMenu::numberOfSections();
}

int MineViewController::numberOfRows(platform::TableView *, int section)
{
    return MineMenu::numberOfRows(section);
}

std::optional<qreal> MineViewController::heightForHeader(platform::TableView *, int section)
{
    // The first section gets a near-zero header; the second is set 10 below the first.
    return section == 0 ? 0.1 : 10;
}

platform::TableViewCell *MineViewController::cellForRow(platform::TableView *tableView, const platform::IndexPath &path)
{
    // A dequeued cell of another type is passed over, and a new MineMenuCell is made.
    auto *cell = dynamic_cast<MineMenuCell *>(tableView->dequeueReusableCell(QStringLiteral("cell")));
    if (!cell)
        cell = new MineMenuCell;
    const std::optional<MineMenuRow> row = MineMenu::row(path.section, path.row);
    // A path outside the menu gets the cell without filling it.
    if (!row)
        return cell;
    cell->imageView()->setImage(resources::image(QString::fromUtf8(row->image)));
    cell->textLabel()->setText(QString::fromUtf8(row->title));
    cell->detailTextLabel()->setText(QString::fromUtf8(row->detail));
    cell->detailTextLabel()->setFont(platform::systemFontOfWeight(14, platform::FontWeight::Regular));
    // Only section 1, row 2 shows the dot, and only while the tab bar's dot shows. A reused cell
    // carrying a dot from that row hides it, and other rows never create one.
    const bool messagesRow = path.section == MineMenu::kMessagesSection && path.row == MineMenu::kMessagesRow;
    if (messagesRow)
        cell->dot()->setHidden(!tabDotShown());
    else if (platform::View *dot = cell->existingDot())
        dot->setHidden(true);
    return cell;
}

void MineViewController::didSelectRow(platform::TableView *tableView, const platform::IndexPath &path)
{
    const std::optional<MineMenuRow> row = MineMenu::row(path.section, path.row);
    if (row) {
        // Only the share row reads the stored share content and url.
        const QString share = row->destination == MineDestination::ShareApp
            ? MineMenu::shareText(AppSettings::text(SettingsKey::ShareContent),
                                  AppSettings::text(SettingsKey::ShareUrl))
            : QString();
        m_router->open(this, row->destination, share);
    }
    // The table reloads after every tap, including one outside the menu.
    if (tableView)
        tableView->reloadData();
}
