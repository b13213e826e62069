#pragma once

#include "live/LiveGridList.h"

#include "platform/foundation/WeakDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

// Told which channel was tapped in a row of the channel list.
class LiveListTableViewCellDelegate
{
public:
    virtual ~LiveListTableViewCellDelegate() = default;
    virtual void playTheLiveWithChannel(const LiveChannelModel &channel) = 0;
};

// A row of the channel list: two channels side by side, each a picture over its name and the
// programme now playing. The second half is hidden when the row has only one channel.
class LiveListTableViewCell : public LiveRowCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("LiveListTableViewCell");
    LiveListTableViewCell();

    LiveListTableViewCellDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(LiveListTableViewCellDelegate *delegate) { m_delegate = delegate; }

    platform::ImageView *picture1() const { return m_halves[0].picture; }
    platform::Label *name1() const { return m_halves[0].name; }
    platform::Label *nowProgram1() const { return m_halves[0].nowProgram; }
    platform::ImageView *picture2() const { return m_halves[1].picture; }
    platform::Label *name2() const { return m_halves[1].name; }
    platform::Label *nowProgram2() const { return m_halves[1].nowProgram; }

    void playWithEntry(const LiveChannelModel &channel) override;

protected:
    void fill(int area, const LiveChannelModel &channel) override;
    void layoutArea(int area, qreal width, qreal height) override;

private:
    struct Half
    {
        QPointer<platform::ImageView> picture;
        QPointer<platform::Label> name;
        QPointer<platform::Label> nowProgram;
    };

    platform::WeakDelegate<LiveListTableViewCellDelegate> m_delegate;
    Half m_halves[2];
};

// The channels of one live class, two per row, loaded with the pull-to-refresh header; a tap
// on a channel presents the live player with that channel and the class's whole list.
//
// Openers call setLiveClass() with the class before the screen's view loads.
class LiveListViewController : public LiveGridList, public LiveListTableViewCellDelegate
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 160;

    explicit LiveListViewController(QObject *parent = nullptr);
    ~LiveListViewController() override;

    const LiveChannelModel &liveClass() const { return m_liveClass; }
    void setLiveClass(const LiveChannelModel &liveClass);

    const Live::Entries &listDataSource() const { return entries(); }
    platform::TableView *tableview() const { return table(); }

    // The header's action.
    void loadListData() { load(); }
    void playTheLiveWithChannel(const LiveChannelModel &channel) override;

    std::optional<qreal> heightForFooter(platform::TableView *, int) override { return 1; }

protected:
    void viewDidLoad() override;
    LiveRowCell *makeCell() override;
    void loaded(bool success) override;

private:
    LiveChannelModel m_liveClass;
};
