#include "user/SystemMessagesViewController.h"

#include "user/SystemMessageDetailViewController.h"

#include "shell/ApplicationSlots.h"
#include "shell/BarButtonItems.h"

#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace {

const QColor kBarGrey(207, 207, 207);
const QColor kDetailGrey(138, 138, 138);
const QString kCellIdentifier = QStringLiteral("cell");

} // namespace

SystemMessagesViewController::SystemMessagesViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_model(new MessageListModel(this))
{
    connect(m_model, &MessageListModel::changed, this, &SystemMessagesViewController::showMessages);
    connect(m_model, &MessageListModel::noneUnread, this, [this] {
        if (QWidget *dot = tabDot())
            dot->setHidden(true);
    });
}

SystemMessagesViewController::~SystemMessagesViewController()
{
    giveUpSlot();
}

QWidget *SystemMessagesViewController::tabDot()
{
    platform::TabBarController *tabs = tabBarController();
    return tabs ? tabs->tabBar()->viewWithTag(kDotTag) : nullptr;
}

void SystemMessagesViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    if (ApplicationSlots *appSlots = ApplicationSlots::current())
        appSlots->setPushDelegate(this);
    setTitle(QStringLiteral("系统消息"));
    platform::BarButtonItem *back = BarButtonItems::itemOfBackWithTarget(this, [this] { pop(); });
    back->setTintColor(kBarGrey);
    navigationItem()->setLeftBarButtonItem(back);
    if (platform::NavigationController *stack = navigationController())
        stack->navigationBar()->setTintColor(kBarGrey);

    const QRectF bounds = view()->bounds();
    m_tableview = new platform::TableView(bounds, platform::TableViewStyle::Grouped, view());
    m_tableview->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_tableview->setBackgroundColor(Qt::white);
    m_tableview->setDataSource(this);
    m_tableview->setDelegate(this);

    m_emptyView = new platform::Label(QRectF(0, bounds.height() / 3, bounds.width(), 30), view());
    m_emptyView->setAutoresizingMask(platform::FlexibleWidth);
    m_emptyView->setText(QStringLiteral("暂无消息"));
    m_emptyView->setTextAlignment(platform::TextAlignment::Center);
    m_emptyView->setTextColor(kDetailGrey);
    m_emptyView->setFont(platform::systemFont(16));

    loadMessages();
}

void SystemMessagesViewController::viewWillAppear(bool animated)
{
    KVRBaseViewController::viewWillAppear(animated);
    // Dots and read marks are fresh after coming back from a message.
    if (m_tableview)
        m_tableview->reloadData();
}

void SystemMessagesViewController::viewDidDisappear(bool animated)
{
    KVRBaseViewController::viewDidDisappear(animated);
    // Gone from the stack (back button or back swipe), not only covered by a message.
    platform::NavigationController *stack = navigationController();
    if (!stack || !stack->viewControllers().contains(this))
        giveUpSlot();
}

void SystemMessagesViewController::giveUpSlot()
{
    ApplicationSlots *appSlots = ApplicationSlots::current();
    if (appSlots && appSlots->pushDelegate() == static_cast<KVRPushDelegate *>(this))
        appSlots->setPushDelegate(nullptr);
}

void SystemMessagesViewController::pop()
{
    giveUpSlot();
    if (platform::NavigationController *stack = navigationController())
        stack->popViewController(true);
}

void SystemMessagesViewController::loadMessages()
{
    m_model->reload();
}

void SystemMessagesViewController::showMessages()
{
    if (m_emptyView)
        m_emptyView->setHidden(!m_model->isEmpty());
    if (m_tableview)
        m_tableview->reloadData();
}

void SystemMessagesViewController::updateMessage()
{
    loadMessages();
}

int SystemMessagesViewController::numberOfRows(platform::TableView *, int)
{
    return m_model->count();
}

platform::TableViewCell *SystemMessagesViewController::cellForRow(platform::TableView *tableView,
                                                                  const platform::IndexPath &indexPath)
{
    platform::TableViewCell *cell = tableView->dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        cell = new platform::TableViewCell(platform::TableViewCellStyle::Subtitle, kCellIdentifier);
        cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
    }
    cell->textLabel()->setText(m_model->title(indexPath.row));
    cell->detailTextLabel()->setText(m_model->content(indexPath.row));
    cell->detailTextLabel()->setTextColor(kDetailGrey);
    cell->detailTextLabel()->setFont(platform::systemFont(14));

    QWidget *dot = cell->viewWithTag(kDotTag);
    if (m_model->isUnread(indexPath.row)) {
        if (!dot) {
            auto *made = new platform::View(cell);
            made->setBackgroundColor(Qt::red);
            made->setCornerRadius(3.5);
            made->setClipsToBounds(true);
            made->setTag(kDotTag);
            dot = made;
        }
        const qreal width = tableView->bounds().width();
        static_cast<platform::View *>(dot)->setFrame(QRectF(width * 7 / 8, 26.5, 7, 7));
        // Unread rows show their dot exactly while the tab bar shows its own.
        QWidget *barDot = tabDot();
        dot->setHidden(barDot && barDot->isHidden());
        dot->raise();
    } else if (dot) {
        delete dot;
    }
    return cell;
}

void SystemMessagesViewController::didSelectRow(platform::TableView *, const platform::IndexPath &indexPath)
{
    const std::optional<QVariantMap> shown = m_model->open(indexPath.row);
    if (!shown)
        return;
    auto *page = new SystemMessageDetailViewController;
    page->setDicData(*shown);
    page->setListModel(m_model);
    if (platform::NavigationController *stack = navigationController())
        stack->pushViewController(page, true);
    else
        delete page;
}
