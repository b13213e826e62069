#pragma once

#include <QObject>
#include <QString>

// The feedback screen's session: sends the user's text to the service ("advice") and says how
// it went. Every send goes out, also while an earlier one is under way; each answer is told.
class FeedbackModel : public QObject
{
    Q_OBJECT
public:
    explicit FeedbackModel(QObject *parent = nullptr);

    // Sends the text as it stands, empty or long.
    void send(const QString &text);
    // Sends whose answers have not come back yet.
    int awaitedAnswers() const { return m_awaited; }

signals:
    void sent();
    // `message` is the service's or the transport's text (the screen shows none).
    void failed(const QString &message);

private:
    int m_awaited = 0;
};
