#pragma once

#include "KVRBaseViewController.h"

// An empty screen.
class ViewController : public KVRBaseViewController
{
    Q_OBJECT
public:
    using KVRBaseViewController::KVRBaseViewController;
};
