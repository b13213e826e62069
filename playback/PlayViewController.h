#pragma once

#include "shell/KVRBaseViewController.h"
#include "shell/KVRNotices.h"

#include "service/KVRVideoDetailModel.h"
#include "service/KVRVideoInfoModel.h"
#include "service/ReplyValue.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

// The title page: the player on top, the episode list, introduction and comments below, the
// favourite and source buttons at the foot; the player fills the screen in landscape.
//
// Openers create the page, call the setters below before its view loads and push it:
//   setModel() always; from the watch history also setCurrentRecentNumber(),
//   setRecentTimeNumber(), setImagedata() and setIsFromRecent(true); from the rate-the-app
//   screen setIsEvaluation(true) and setClassController().
class PlayViewController : public KVRBaseViewController, public KVRBacktoApplicationsDelegate
{
    Q_OBJECT
public:
    explicit PlayViewController(QObject *parent = nullptr);
    ~PlayViewController() override;

    // The opening contract.
    const std::shared_ptr<KVRVideoInfoModel> &Model() const { return m_Model; }
    void setModel(std::shared_ptr<KVRVideoInfoModel> model) { m_Model = std::move(model); }
    bool isFromRecent() const { return m_isFromRecent; }
    void setIsFromRecent(bool fromRecent) { m_isFromRecent = fromRecent; }
    qint64 currentRecentNumber() const { return m_currentRecentNumber; }
    void setCurrentRecentNumber(qint64 index) { m_currentRecentNumber = index; }
    qint64 recentTimeNumber() const { return m_recentTimeNumber; }
    void setRecentTimeNumber(qint64 ms) { m_recentTimeNumber = ms; }
    const QByteArray &imagedata() const { return m_imagedata; }
    void setImagedata(const QByteArray &data) { m_imagedata = data; }
    bool isEvaluation() const { return m_isEvaluation; }
    void setIsEvaluation(bool evaluation) { m_isEvaluation = evaluation; }
    platform::ViewController *classController() const { return m_classController; }
    void setClassController(platform::ViewController *controller) { m_classController = controller; }

    // KVRBacktoApplicationsDelegate
    void OutApplication() override;
    void backApplication() override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<KVRVideoInfoModel> m_Model;
    QPointer<platform::ViewController> m_classController;
    bool m_isFromRecent = false;
    bool m_isEvaluation = false;
    QByteArray m_imagedata;
    qint64 m_recentTimeNumber = 0;
    qint64 m_currentRecentNumber = 0;
};
