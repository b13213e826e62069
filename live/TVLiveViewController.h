#pragma once

#include "live/LiveGridList.h"

#include "platform/foundation/WeakDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

// Told which class was tapped in a row of the class list.
class TVLiveClassTableViewCellDelegate
{
public:
    virtual ~TVLiveClassTableViewCellDelegate() = default;
    virtual void enterTheChannels(const LiveChannelModel &liveClass) = 0;
};

// A row of the class list: two classes side by side, each an icon over its name. The second
// half is hidden when the row has only one class.
class TVLiveClassTableViewCell : public LiveRowCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("TVLiveClassTableViewCell");
    TVLiveClassTableViewCell();

    TVLiveClassTableViewCellDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TVLiveClassTableViewCellDelegate *delegate) { m_delegate = delegate; }

    platform::ImageView *imageView1() const { return m_images[0]; }
    platform::Label *nameLabel1() const { return m_names[0]; }
    platform::ImageView *imageView2() const { return m_images[1]; }
    platform::Label *nameLabel2() const { return m_names[1]; }

    void playWithEntry(const LiveChannelModel &liveClass) override;

protected:
    void fill(int area, const LiveChannelModel &liveClass) override;
    void layoutArea(int area, qreal width, qreal height) override;
    // The area turns light grey for a moment, then the class goes to the delegate.
    void tapped(platform::View *area, const LiveChannelModel &liveClass) override;

private:
    platform::WeakDelegate<TVLiveClassTableViewCellDelegate> m_delegate;
    QPointer<platform::ImageView> m_images[2];
    QPointer<platform::Label> m_names[2];
};

// The live classes, two per row, loaded with the pull-to-refresh header; a tap on a class
// opens its channels. Nothing in the application's own screens leads here: it is opened by
// the `--open live` entry of the command line.
class TVLiveViewController : public LiveGridList, public TVLiveClassTableViewCellDelegate
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 120;

    explicit TVLiveViewController(QObject *parent = nullptr);
    ~TVLiveViewController() override;

    const Live::Entries &dataSource() const { return entries(); }
    platform::TableView *tableView() const { return table(); }

    // The header's action.
    void loadDatas() { load(); }
    void enterTheChannels(const LiveChannelModel &liveClass) override;

    void willDisplayCell(platform::TableView *tableView, platform::TableViewCell *cell,
                         const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    LiveRowCell *makeCell() override;
};
