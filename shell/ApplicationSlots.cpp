#include "shell/ApplicationSlots.h"

#include "platform/ui/Application.h"

ApplicationSlots *ApplicationSlots::current()
{
    auto *app = platform::Application::shared();
    return app ? dynamic_cast<ApplicationSlots *>(app->delegate()) : nullptr;
}
