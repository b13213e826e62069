#include "user/FeedbackViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

FeedbackViewController::FeedbackViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_model(new FeedbackModel(this))
{
    connect(m_model, &FeedbackModel::sent, this, [this] { answered(true); });
    connect(m_model, &FeedbackModel::failed, this, [this] { answered(false); });
}

void FeedbackViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("你想看什么？"));
    view()->setBackgroundColor(QColor(238, 238, 238));
    const qreal w = platform::screenBounds().width();

    m_textView = new platform::TextView(QRectF(10, 10, w - 20, 160), view());
    m_textView->setBackgroundColor(Qt::white);
    m_textView->setFont(platform::systemFont(15));

    m_submitButton = new platform::Button(QRectF(10, 185, w - 20, 40), view());
    m_submitButton->setTitle(QStringLiteral("提交"));
    m_submitButton->setTitleColor(Qt::white);
    m_submitButton->setFont(platform::systemFont(16));
    m_submitButton->setBackgroundColor(QColor(46, 148, 220));
    m_submitButton->setCornerRadius(5);
    m_submitButton->setClipsToBounds(true);
    m_submitButton->addTarget([this](platform::Control *) { submitClick(m_submitButton); }, platform::TouchUpInside,
                              this);
}

void FeedbackViewController::submitClick(platform::Button *)
{
    subFeedback(m_textView ? m_textView->text() : QString());
}

void FeedbackViewController::subFeedback(const QString &text)
{
    showLoading();
    m_model->send(text);
}

void FeedbackViewController::answered(bool success)
{
    hiddenLoading();
    if (!success)
        return;
    showSuccess(QStringLiteral("提交成功"));
    // With two sends under way, the second success finds the screen already leaving: it must not
    // take the screen below with it.
    platform::NavigationController *navigation = navigationController();
    if (navigation && navigation->topViewController() == this)
        navigation->popViewController(true);
}
