#include "shell/KVRApplicationSlots.h"

#include "platform/ui/Application.h"

KVRApplicationSlots *KVRApplicationSlots::current()
{
    auto *app = platform::Application::shared();
    return app ? dynamic_cast<KVRApplicationSlots *>(app->delegate()) : nullptr;
}
