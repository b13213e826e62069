#include "KVRsharedManger.h"

KVRsharedManger *KVRsharedManger::startManger()
{
    static KVRsharedManger *shared = new KVRsharedManger;
    return shared;
}
