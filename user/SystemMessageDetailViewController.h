#pragma once

#include "user/MessageListModel.h"

#include "shell/KVRBaseViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <QPointer>
#include <QVariantMap>

// One stored message: its title in the bar, the date and time it was sent, and its text.
// Showing it tells the list's model, which has the list hide the tab bar's unread dot once no
// message is left unread.
class SystemMessageDetailViewController : public KVRBaseViewController
{
    Q_OBJECT
public:
    explicit SystemMessageDetailViewController(QObject *parent = nullptr);

    const QVariantMap &dicData() const { return m_dicData; }
    void setDicData(const QVariantMap &message) { m_dicData = message; }
    // The model of the list the message was opened from, told when the message is shown.
    void setListModel(MessageListModel *model) { m_listModel = model; }

    platform::TextView *textView() const { return m_textView; }
    platform::Label *timeOne() const { return m_timeOne; }
    platform::Label *timeTwo() const { return m_timeTwo; }

    // Fills the views from the message.
    void viewSubmitS();

protected:
    void viewDidLoad() override;

private:
    QVariantMap m_dicData;
    QPointer<MessageListModel> m_listModel;
    QPointer<platform::TextView> m_textView;
    QPointer<platform::Label> m_timeOne;
    QPointer<platform::Label> m_timeTwo;
};
