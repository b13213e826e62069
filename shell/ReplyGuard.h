#pragma once

#include "service/ReplyValue.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

// The one way a screen or a screen's model hears from the service: the completion runs only
// while its owner lives (a reply for a screen already left does nothing) and a failure goes to
// one place, the screen's error pop-up or the model's failure signal, with the service's text.
namespace shell {

using ReplyFailure = std::function<void(const QString &message)>;

// Wraps `done` so that it runs on success while `owner` lives; on failure `failed` gets the
// service's message (empty when it sent none). `always` runs first on every answer that
// reaches a living owner (to stop a refresh spinner, say), success or not.
template <class Reply>
std::function<void(bool, const Reply &, const OptionalText &)>
guardedReply(QObject *owner, std::function<void(const Reply &)> done, ReplyFailure failed,
             std::function<void()> always = {})
{
    return [owner = QPointer<QObject>(owner), done = std::move(done), failed = std::move(failed),
            always = std::move(always)](bool success, const Reply &reply, const OptionalText &message) {
        if (!owner)
            return;
        if (always)
            always();
        if (!owner)
            return;
        if (!success) {
            if (failed)
                failed(message.value_or(QString()));
            return;
        }
        if (done)
            done(reply);
    };
}

// For a screen that asks the service itself: a failure shows the screen's error pop-up.
// `Screen` is any screen with showError (the application's base screen).
template <class Reply, class Screen>
std::function<void(bool, const Reply &, const OptionalText &)>
screenReply(Screen *screen, std::function<void(const Reply &)> done, std::function<void()> always = {})
{
    return guardedReply<Reply>(
        screen, std::move(done),
        [screen = QPointer<Screen>(screen)](const QString &message) {
            if (screen)
                screen->showError(message);
        },
        std::move(always));
}

} // namespace shell
