#pragma once

#include "shell/KVRBaseViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <QPointer>
#include <QVariantMap>

// One stored message: its title in the bar, the date and time it was sent, and its text.
// Showing it hides the tab bar's unread dot once no message is left unread.
class SystemMessageDetailViewController : public KVRBaseViewController
{
    Q_OBJECT
public:
    explicit SystemMessageDetailViewController(QObject *parent = nullptr);

    const QVariantMap &dicData() const { return m_dicData; }
    void setDicData(const QVariantMap &message) { m_dicData = message; }

    platform::TextView *textView() const { return m_textView; }
    platform::Label *timeOne() const { return m_timeOne; }
    platform::Label *timeTwo() const { return m_timeTwo; }

    // Fills the views from the message.
    void viewSubmitS();

protected:
    void viewDidLoad() override;

private:
    QVariantMap m_dicData;
    QPointer<platform::TextView> m_textView;
    QPointer<platform::Label> m_timeOne;
    QPointer<platform::Label> m_timeTwo;
};
