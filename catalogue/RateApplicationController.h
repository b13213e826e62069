#pragma once

#include "shell/ApplicationNotices.h"
#include "shell/KVRBaseViewController.h"

#include "service/KVRVideoInfoModel.h"

#include "platform/ui/Button.h"

#include <QPointer>

#include <memory>

// The rate-the-app screen: the rate gate pushes it in place of the title page. Its store
// button sends the user to the application's store page ("CommentUrl"); when the user comes
// back to the application the visit is recorded ("isEvaluation" = "1") and the title page
// opens on top of it, its back item returning straight to the list that opened the title.
class RateApplicationController : public KVRBaseViewController, public KVRBackToApplicationsDelegate
{
    Q_OBJECT
public:
    explicit RateApplicationController(QObject *parent = nullptr);
    ~RateApplicationController() override;

    const std::shared_ptr<KVRVideoInfoModel> &model() const { return m_model; }
    void setModel(std::shared_ptr<KVRVideoInfoModel> model) { m_model = std::move(model); }
    // The list screen the title page returns to. Held without owning it: the list lies
    // below this screen on the same stack.
    platform::ViewController *classController() const { return m_classController; }
    void setClassController(platform::ViewController *controller) { m_classController = controller; }

    // The store button's action.
    void GoAppStoreClick();
    platform::Button *storeButton() const { return m_storeButton; }

    // KVRBackToApplicationsDelegate
    void OutApplication() override;
    void backApplication() override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<KVRVideoInfoModel> m_model;
    QPointer<platform::ViewController> m_classController;
    QPointer<platform::Button> m_storeButton;
};
