/*
 * Creates the single manager on first call, then returns that same one.
 */
#include "service/KVRsharedManger.h"

KVRsharedManger *KVRsharedManger::startManger()
{
    static KVRsharedManger *shared = new KVRsharedManger;
    return shared;
}
