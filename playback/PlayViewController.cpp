#include "playback/PlayViewController.h"

#include "shell/KVRApplicationSlots.h"

PlayViewController::PlayViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

PlayViewController::~PlayViewController()
{
    if (auto *appSlots = KVRApplicationSlots::current(); appSlots && appSlots->KBackAppDelegate() == this)
        appSlots->setKBackAppDelegate(nullptr);
}

void PlayViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    if (auto *appSlots = KVRApplicationSlots::current())
        appSlots->setKBackAppDelegate(this);
}

void PlayViewController::OutApplication()
{}

void PlayViewController::backApplication()
{}
