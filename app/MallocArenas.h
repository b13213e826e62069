#pragma once

// Limits the C library's allocator to two arenas: the main thread's and one that every other
// thread shares. Call first thing in main(), before any thread starts.
//
// Every title page starts a player with threads of its own (libmpv's core, demuxer, decoders and
// video output, the render thread) and stops them when the page goes. glibc gives threads their
// own arenas, up to eight per core, and each arena keeps what was freed in it for later: over a
// long session the resident memory grew by about 2.5 MiB per title opened, without a leak. With
// two arenas it stays flat.
//
// An explicit MALLOC_ARENA_MAX in the environment is left as it is.
void limitMallocArenas();
