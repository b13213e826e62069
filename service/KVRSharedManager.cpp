#include "service/KVRSharedManager.h"

KVRSharedManager *KVRSharedManager::startManger()
{
    static KVRSharedManager *shared = new KVRSharedManager;
    return shared;
}
