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

#include <QJsonObject>
#include <QPointer>

// Told which class was tapped in a row of the class list.
class TVLiveClassTableViewCellDelegate
{
public:
    virtual ~TVLiveClassTableViewCellDelegate() = default;
    virtual void enterTheChannels(const QJsonObject &classDictionary) = 0;
};

// A row of the class list: two classes side by side, each an icon over its name. The second
// half is hidden when the row has only one class.
class TVLiveClassTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("TVLiveClassTableViewCell");
    TVLiveClassTableViewCell();

    TVLiveClassTableViewCellDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TVLiveClassTableViewCellDelegate *delegate) { m_delegate = delegate; }

    platform::View *view1() const { return m_view1; }
    platform::ImageView *imageView1() const { return m_imageView1; }
    platform::Label *nameLabel1() const { return m_nameLabel1; }
    platform::View *view2() const { return m_view2; }
    platform::ImageView *imageView2() const { return m_imageView2; }
    platform::Label *nameLabel2() const { return m_nameLabel2; }
    const QJsonObject &dic1() const { return m_dic1; }
    const QJsonObject &dic2() const { return m_dic2; }

    // Shows the row's classes.
    void show(const Live::RowEntries &entries);
    // Hands a half's class to the delegate (nothing for an empty half).
    void playWithDic(const QJsonObject &dictionary);
    void handleSingleTapFrom1();
    void handleSingleTapFrom2();

    void layoutSubviews() override;

private:
    void tapped(platform::View *half, const QJsonObject &dictionary);

    platform::WeakDelegate<TVLiveClassTableViewCellDelegate> m_delegate;
    QPointer<platform::View> m_view1;
    QPointer<platform::ImageView> m_imageView1;
    QPointer<platform::Label> m_nameLabel1;
    QPointer<platform::View> m_view2;
    QPointer<platform::ImageView> m_imageView2;
    QPointer<platform::Label> m_nameLabel2;
    QJsonObject m_dic1;
    QJsonObject m_dic2;
};

// The live classes, two per row, loaded with the pull-to-refresh header; a tap on a class
// opens its channels. Nothing in the application's own screens leads here: it is opened by
// the `--open live` entry of the command line.
class TVLiveViewController : public KVRBaseViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public TVLiveClassTableViewCellDelegate
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 120;

    explicit TVLiveViewController(QObject *parent = nullptr);
    ~TVLiveViewController() override;

    LiveListModel *model() const { return m_model; }
    const QJsonArray &dataSource() const { return m_model->entries(); }
    platform::TableView *tableView() const { return m_tableView; }
    platform::RefreshHeader *refreshHeader() const { return m_header; }

    // The header's action.
    void loadDatas();
    void enterTheChannels(const QJsonObject &classDictionary) override;

    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    std::optional<qreal> heightForRow(platform::TableView *, const platform::IndexPath &) override
    {
        return kRowHeight;
    }
    std::optional<qreal> heightForHeader(platform::TableView *, int) override { return 1; }
    void willDisplayCell(platform::TableView *tableView, platform::TableViewCell *cell,
                         const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;

private:
    LiveListModel *m_model = nullptr;
    QPointer<platform::TableView> m_tableView;
    QPointer<platform::RefreshHeader> m_header;
};
