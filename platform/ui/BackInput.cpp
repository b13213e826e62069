#include "platform/ui/BackInput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace platform {

namespace {

struct BackAction
{
    QPointer<QWidget> overlay;
    std::function<void()> cancel;
};

// Oldest first; an overlay that goes away drops out at the next look.
std::vector<BackAction> &backActions()
{
    static std::vector<BackAction> actions;
    return actions;
}

} // namespace

bool isBackInput(const QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return false;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        return (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
            || (key->key() == Qt::Key_Left && modifiers == Qt::AltModifier) || key->key() == Qt::Key_Back;
    }
    if (event->type() == QEvent::MouseButtonPress)
        return static_cast<const QMouseEvent *>(event)->button() == Qt::BackButton;
    return false;
}

void setBackAction(QWidget *overlay, std::function<void()> cancel)
{
    if (!overlay)
        return;
    auto &actions = backActions();
    std::erase_if(actions, [overlay](const BackAction &a) { return !a.overlay || a.overlay == overlay; });
    actions.push_back({overlay, std::move(cancel)});
}

bool cancelTopOverlay(const QWidget *window)
{
    auto &actions = backActions();
    std::erase_if(actions, [](const BackAction &a) { return !a.overlay; });
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        if (!it->overlay->isVisible() || it->overlay->window() != window)
            continue;
        const std::function<void()> cancel = it->cancel; // the action may register or go away
        if (cancel)
            cancel();
        return true;
    }
    return false;
}

} // namespace platform
