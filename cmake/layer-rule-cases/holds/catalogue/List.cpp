#include "playback/Page.h"
