#include "app/MallocArenas.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void limitMallocArenas()
{
#if defined(__GLIBC__)
    // glibc applies an explicit environment value itself, so that value is not overridden.
    if (std::getenv("MALLOC_ARENA_MAX"))
        return;
    mallopt(M_ARENA_MAX, 2);
#endif
}
