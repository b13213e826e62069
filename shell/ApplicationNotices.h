#pragma once

#include "service/KVRSharedManager.h"

// The notices the application object sends to the screens registered in its slots.
// A registered target is a QObject (a screen) that also implements the interface;
// the application object holds it without owning it.

// Told of every reachability report (never with NetworkUnknown).
class KVRNetDelegateRecommend
{
public:
    virtual ~KVRNetDelegateRecommend() = default;
    virtual void updateNet(AppNetworkStatus status) = 0;
};

class KVRNetDelegateClass
{
public:
    virtual ~KVRNetDelegateClass() = default;
    virtual void updateNet(AppNetworkStatus status) = 0;
};

class KVRNetDelegateMine
{
public:
    virtual ~KVRNetDelegateMine() = default;
    virtual void updateNet(AppNetworkStatus status) = 0;
};

// Declared slot kind without operations; nothing registers or is told.
class KVRNetDelegateRecently
{
public:
    virtual ~KVRNetDelegateRecently() = default;
};

// Told after a pushed message has been stored.
class KVRPushDelegate
{
public:
    virtual ~KVRPushDelegate() = default;
    virtual void updateMessage() = 0;
};

// Told when the application leaves and when it regains the foreground.
class KVRBackToApplicationsDelegate
{
public:
    virtual ~KVRBackToApplicationsDelegate() = default;
    virtual void OutApplication() = 0;
    virtual void backApplication() = 0;
};
