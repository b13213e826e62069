#include "user/FeedbackModel.h"

#include "shell/ReplyGuard.h"

#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"

FeedbackModel::FeedbackModel(QObject *parent)
    : QObject(parent)
{}

void FeedbackModel::send(const QString &text)
{
    ++m_awaited;
    KVRNetInterface::startInterface()->getAdviceWithUid(
        KVRSharedManager::startManger()->Uid().value_or(QString()), text, QStringLiteral("1"), QStringLiteral("1"),
        shell::guardedReply<QJsonObject>(
            this, [this](const QJsonObject &) { emit sent(); },
            [this](const QString &message) { emit failed(message); }, [this] { --m_awaited; }));
}
