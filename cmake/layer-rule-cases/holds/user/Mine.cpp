#include "catalogue/List.h"
#include <playback/Page.h>
