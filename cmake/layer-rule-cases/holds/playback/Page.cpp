#include "shell/Base.h"
