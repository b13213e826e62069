#pragma once

#include "live/LiveDecisions.h"
#include "live/LiveListModel.h"

#include "shell/KVRBaseViewController.h"

#include "platform/foundation/WeakDelegate.h"
#include "platform/lists/PullToRefresh.h"
#include "platform/lists/TableView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

// Told which channel was tapped in a row of the channel list.
class LiveListTableViewCellDelegate
{
public:
    virtual ~LiveListTableViewCellDelegate() = default;
    virtual void playTheLiveWithDictionary(const QJsonObject &channel) = 0;
};

// A row of the channel list: two channels side by side, each a picture over its name and the
// programme now playing. The second half is hidden when the row has only one channel.
class LiveListTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("LiveListTableViewCell");
    LiveListTableViewCell();

    LiveListTableViewCellDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(LiveListTableViewCellDelegate *delegate) { m_delegate = delegate; }

    platform::View *view1() const { return m_view1; }
    platform::ImageView *picture1() const { return m_picture1; }
    platform::Label *name1() const { return m_name1; }
    platform::Label *nowProgram1() const { return m_nowProgram1; }
    platform::View *view2() const { return m_view2; }
    platform::ImageView *picture2() const { return m_picture2; }
    platform::Label *name2() const { return m_name2; }
    platform::Label *nowProgram2() const { return m_nowProgram2; }
    const QJsonObject &dic1() const { return m_dic1; }
    const QJsonObject &dic2() const { return m_dic2; }

    void show(const Live::RowEntries &entries);
    // Hands a half's channel to the delegate (nothing for an empty half).
    void playWithDic(const QJsonObject &dictionary);
    void handleSingleTapFrom1();
    void handleSingleTapFrom2();

    void layoutSubviews() override;

private:
    struct Half
    {
        QPointer<platform::View> view;
        QPointer<platform::ImageView> picture;
        QPointer<platform::Label> name;
        QPointer<platform::Label> nowProgram;
    };
    static Half makeHalf(QWidget *parent);
    static void fill(const Half &half, const QJsonObject &channel);

    platform::WeakDelegate<LiveListTableViewCellDelegate> m_delegate;
    QPointer<platform::View> m_view1;
    QPointer<platform::ImageView> m_picture1;
    QPointer<platform::Label> m_name1;
    QPointer<platform::Label> m_nowProgram1;
    QPointer<platform::View> m_view2;
    QPointer<platform::ImageView> m_picture2;
    QPointer<platform::Label> m_name2;
    QPointer<platform::Label> m_nowProgram2;
    QJsonObject m_dic1;
    QJsonObject m_dic2;
};

// The channels of one live class, two per row, loaded with the pull-to-refresh header; a tap
// on a channel presents the live player with that channel and the class's whole list.
//
// Openers call setListModel() with the class dictionary before the screen's view loads.
class LiveListViewController : public KVRBaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public LiveListTableViewCellDelegate
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 160;

    explicit LiveListViewController(QObject *parent = nullptr);
    ~LiveListViewController() override;

    const QJsonObject &listModel() const { return m_listModel; }
    void setListModel(const QJsonObject &classDictionary);

    LiveListModel *model() const { return m_model; }
    const QJsonArray &listDataSource() const;
    platform::TableView *tableview() const { return m_tableview; }
    platform::RefreshHeader *refreshHeader() const { return m_header; }

    // The header's action.
    void loadListData();
    void playTheLiveWithDictionary(const QJsonObject &channel) override;

    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    std::optional<qreal> heightForRow(platform::TableView *, const platform::IndexPath &) override
    {
        return kRowHeight;
    }
    std::optional<qreal> heightForHeader(platform::TableView *, int) override { return 1; }
    std::optional<qreal> heightForFooter(platform::TableView *, int) override { return 1; }

protected:
    void viewDidLoad() override;

private:
    QJsonObject m_listModel;
    LiveListModel *m_model = nullptr;
    QPointer<platform::TableView> m_tableview;
    QPointer<platform::RefreshHeader> m_header;
};
