#include <QString>
#include <shell/KVRBaseViewController.h>
