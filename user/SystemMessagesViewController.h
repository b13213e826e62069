#pragma once

#include "shell/ApplicationNotices.h"
#include "shell/KVRBaseViewController.h"
#include "user/MessageListModel.h"

#include "platform/lists/TableView.h"
#include "platform/ui/Label.h"

#include <QPointer>

// The message list: the stored push messages, oldest first, with a dot on the unread ones
// while the tab bar shows its dot. It takes the stored-message slot of the application object
// when its view loads and empties it when it leaves the navigation stack, by its back button or
// a back swipe. A tap opens the message on its own page.
class SystemMessagesViewController : public KVRBaseViewController,
                                     public KVRPushDelegate,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kDotTag = 10000;
    static constexpr qreal kRowHeight = 60;

    explicit SystemMessagesViewController(QObject *parent = nullptr);
    ~SystemMessagesViewController() override;

    // A message was stored: read the file again and show it.
    void updateMessage() override;
    // The back item's action.
    void pop();
    // Reads "Message.plist" and shows or hides the empty-state label.
    void loadMessages();

    MessageListModel *model() const { return m_model; }
    platform::TableView *tableview() const { return m_tableview; }
    platform::Label *emptyView() const { return m_emptyView; }

    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView *, const platform::IndexPath &) override
    {
        return kRowHeight;
    }
    std::optional<qreal> heightForHeader(platform::TableView *, int) override { return 0.1; }
    std::optional<qreal> heightForFooter(platform::TableView *, int) override { return 0.1; }
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void giveUpSlot();
    void showMessages();
    // The tab bar's unread dot of the tab shell the screen is in, if there is one.
    QWidget *tabDot();

    MessageListModel *m_model = nullptr;
    QPointer<platform::TableView> m_tableview;
    QPointer<platform::Label> m_emptyView;
};
