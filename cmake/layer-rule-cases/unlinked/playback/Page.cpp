#include "catalogue/List.h"
