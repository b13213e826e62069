#pragma once

#include "shell/KVRNotices.h"

#include "platform/foundation/WeakDelegate.h"

// The application object's registration slots, one per kind of notice. Screens register here
// without knowing the application object that assembles them; each slot holds at most one
// target without owning it.
class KVRApplicationSlots
{
public:
    virtual ~KVRApplicationSlots() = default;

    // The slots of the running application (its application object), or none.
    static KVRApplicationSlots *current();

    KVRPushDelegate *Kdelegate() const { return m_Kdelegate.get(); }
    void setKdelegate(KVRPushDelegate *target) { m_Kdelegate.set(target); }
    KVRNetDelegateRecommend *KNetdelegateRecommend() const { return m_KNetdelegateRecommend.get(); }
    void setKNetdelegateRecommend(KVRNetDelegateRecommend *target) { m_KNetdelegateRecommend.set(target); }
    KVRNetDelegateClass *KNetdelegateClass() const { return m_KNetdelegateClass.get(); }
    void setKNetdelegateClass(KVRNetDelegateClass *target) { m_KNetdelegateClass.set(target); }
    KVRNetDelegateRecently *KNetdelegateRecently() const { return m_KNetdelegateRecently.get(); }
    void setKNetdelegateRecently(KVRNetDelegateRecently *target) { m_KNetdelegateRecently.set(target); }
    KVRNetDelegateMine *KNetdelegateMine() const { return m_KNetdelegateMine.get(); }
    void setKNetdelegateMine(KVRNetDelegateMine *target) { m_KNetdelegateMine.set(target); }
    KVRBacktoApplicationsDelegate *KBackAppDelegate() const { return m_KBackAppDelegate.get(); }
    void setKBackAppDelegate(KVRBacktoApplicationsDelegate *target) { m_KBackAppDelegate.set(target); }

private:
    platform::WeakDelegate<KVRPushDelegate> m_Kdelegate;
    platform::WeakDelegate<KVRNetDelegateRecommend> m_KNetdelegateRecommend;
    platform::WeakDelegate<KVRNetDelegateClass> m_KNetdelegateClass;
    platform::WeakDelegate<KVRNetDelegateRecently> m_KNetdelegateRecently;
    platform::WeakDelegate<KVRNetDelegateMine> m_KNetdelegateMine;
    platform::WeakDelegate<KVRBacktoApplicationsDelegate> m_KBackAppDelegate;
};
