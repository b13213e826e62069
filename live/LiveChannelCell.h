#pragma once

#include "service/ReplyRecords.h"

#include "platform/lists/TableView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QString>

// A row of the live player's side channel list: the channel's number, a white line, and its
// name over the programme now playing, white on black.
class LiveChannelCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("LiveListSecondTableViewCell");
    static constexpr qreal kHeight = 44;

    // `width`: the list's width, which the row's parts are laid out by.
    explicit LiveChannelCell(qreal width);

    // Shows `channel` as row `row` of the list (numbered from 1).
    void show(int row, const LiveChannelModel &channel);

    platform::View *blackView() const { return m_blackView; }
    platform::Label *numberLabel() const { return m_numberLabel; }
    platform::View *lineView() const { return m_lineView; }
    platform::Label *channelName() const { return m_channelName; }
    platform::Label *programmeName() const { return m_programmeName; }

    // A pick: the row greys for a moment.
    void flash();

private:
    QPointer<platform::View> m_blackView;
    QPointer<platform::Label> m_numberLabel;
    QPointer<platform::View> m_lineView;
    QPointer<platform::Label> m_channelName;
    QPointer<platform::Label> m_programmeName;
};
