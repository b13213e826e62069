#pragma once

#include "user/MineRouter.h"

#include "shell/ApplicationNotices.h"
#include "shell/KVRBaseViewController.h"
#include "shell/KVRPromptsView.h"

#include "platform/lists/TableView.h"
#include "platform/ui/Button.h"

#include <QPointer>

#include <memory>

// The root screen of the personal tab: a short menu (watch history, favourites, share the
// application, messages, settings) with a "声明" bar button for the disclaimer page, the
// no-network banner and a dot on the messages row while messages are unread. When its view
// loads it registers for network changes and for stored push messages.
class MineViewController : public KVRBaseViewController,
                           public KVRNetDelegateMine,
                           public KVRPushDelegate,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate
{
    Q_OBJECT
public:
    // The tag of the tab bar's unread-message dot, and of the messages row's copy of it.
    static constexpr int kDotTag = 10000;

    explicit MineViewController(QObject *parent = nullptr);
    ~MineViewController() override;

    void updateNet(AppNetworkStatus status) override;
    void updateMessage() override;

    // Replaces what opens the destinations (tests).
    void setRouter(std::unique_ptr<MineRouter> router);

    platform::TableView *tableview() const { return m_tableview; }
    // The top edge of the menu: 40 points while the no-network banner shows, else 0.
    qreal top() const { return m_top; }
    KVRPromptsView *promptsview() const { return m_promptsview; }
    platform::Button *leftButton() const { return m_leftButton; }

    // The bar button's tap: the disclaimer page.
    void leftClick();

    int numberOfSections(platform::TableView *) override;
    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    std::optional<qreal> heightForHeader(platform::TableView *, int section) override;
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void networkStatusChanged(AppNetworkStatus status);
    void setTop(qreal top);
    void setNavigationView();
    void addSubViewTable();
    // Whether the tab bar's unread-message dot shows now.
    bool tabDotShown();

    std::unique_ptr<MineRouter> m_router;
    QPointer<platform::TableView> m_tableview;
    QPointer<KVRPromptsView> m_promptsview;
    QPointer<platform::Button> m_leftButton;
    qreal m_top = 0;
};
