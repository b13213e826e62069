#pragma once

#include "shell/ApplicationNotices.h"

#include "platform/foundation/WeakDelegate.h"

// The application object's registration slots, one per kind of notice. Screens register here
// without knowing the application object that assembles them; each slot holds at most one
// target without owning it.
class ApplicationSlots
{
public:
    virtual ~ApplicationSlots() = default;

    // The slots of the running application (its application object), or none.
    static ApplicationSlots *current();

    KVRPushDelegate *pushDelegate() const { return m_pushDelegate.get(); }
    void setPushDelegate(KVRPushDelegate *target) { m_pushDelegate.set(target); }
    KVRNetDelegateRecommend *netDelegateRecommend() const { return m_netDelegateRecommend.get(); }
    void setNetDelegateRecommend(KVRNetDelegateRecommend *target) { m_netDelegateRecommend.set(target); }
    KVRNetDelegateClass *netDelegateClass() const { return m_netDelegateClass.get(); }
    void setNetDelegateClass(KVRNetDelegateClass *target) { m_netDelegateClass.set(target); }
    KVRNetDelegateRecently *netDelegateRecently() const { return m_netDelegateRecently.get(); }
    void setNetDelegateRecently(KVRNetDelegateRecently *target) { m_netDelegateRecently.set(target); }
    KVRNetDelegateMine *netDelegateMine() const { return m_netDelegateMine.get(); }
    void setNetDelegateMine(KVRNetDelegateMine *target) { m_netDelegateMine.set(target); }
    KVRBackToApplicationsDelegate *KBackAppDelegate() const { return m_KBackAppDelegate.get(); }
    void setKBackAppDelegate(KVRBackToApplicationsDelegate *target) { m_KBackAppDelegate.set(target); }

private:
    platform::WeakDelegate<KVRPushDelegate> m_pushDelegate;
    platform::WeakDelegate<KVRNetDelegateRecommend> m_netDelegateRecommend;
    platform::WeakDelegate<KVRNetDelegateClass> m_netDelegateClass;
    platform::WeakDelegate<KVRNetDelegateRecently> m_netDelegateRecently;
    platform::WeakDelegate<KVRNetDelegateMine> m_netDelegateMine;
    platform::WeakDelegate<KVRBackToApplicationsDelegate> m_KBackAppDelegate;
};
