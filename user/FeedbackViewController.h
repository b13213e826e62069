#pragma once

#include "user/FeedbackModel.h"

#include "shell/KVRBaseViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/TextInput.h"

#include <QPointer>

// The feedback screen: the user writes which titles they would like and sends the text to the
// service ("advice"). A successful send says so and leaves the screen; a failed one only ends
// the spinner, keeping the text for another try.
class FeedbackViewController : public KVRBaseViewController
{
    Q_OBJECT
public:
    explicit FeedbackViewController(QObject *parent = nullptr);

    FeedbackModel *model() const { return m_model; }

    platform::TextView *textView() const { return m_textView; }
    platform::Button *submitButton() const { return m_submitButton; }

    // The send button: sends the text as it stands, empty or long.
    void submitClick(platform::Button *sender);
    void subFeedback(const QString &text);

protected:
    void viewDidLoad() override;

private:
    void answered(bool success);

    FeedbackModel *m_model = nullptr;
    QPointer<platform::TextView> m_textView;
    QPointer<platform::Button> m_submitButton;
};
