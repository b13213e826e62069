#pragma once

// Where the libmpv player's instances come from and where they go: an instance started ahead
// on a worker, so that a set-up does not start libmpv on the main thread, and a teardown
// thread that destroys released instances. Internal to the libmpv player.

#include <QByteArray>

#include <functional>
#include <memory>

struct mpv_handle;

namespace components {

struct MpvInstance;

// Sets a libmpv option; unknown options are not fatal.
void setOption(mpv_handle *mpv, const char *name, const QByteArray &value);

// A new libmpv instance with the options every item plays with, started (no render context yet).
// `audioDrivers` is the audio output list to use, empty for libmpv's own. Null when libmpv cannot
// start. Any thread: libmpv asks for C number formatting, which the application sets at start.
std::shared_ptr<MpvInstance> startInstance(const QByteArray &audioDrivers);
// Gives the started instance its software render context; false when libmpv refuses it.
bool addRenderContext(MpvInstance &instance);
// libmpv instances started so far in this module to play on (the one that finds the audio
// output is not counted).
quint64 instancesStarted();

// Makes the instance ahead on the calling thread, unless one is ready or on its way; it is ready
// (and the notice called) as soon as it is started with its render context. From then on one is
// kept ready.
void prepareInstanceAhead();
// Finds, once, on the calling worker and on an instance of its own, which audio output opens on
// this machine: instances made after it use that list. Takes up to seconds; never on the main
// thread.
void findAudioOutputAhead();
// The instance made ahead; null when there is none, also while one is on its way. Never waits.
// One made before the audio output was found is given what was found since, if anything.
std::shared_ptr<MpvInstance> takeInstanceAhead();
bool instanceAheadReady();
// Whether a set-up finds what it needs without waiting: the instance made ahead, or none to wait
// for (none are made ahead, or the last could not be made). When one is wanted and none is ready
// or on its way, one is made in the background. Never waits.
bool instanceAheadAvailable();
// `notice` is called, on the thread that made it, whenever an instance has been made ahead (or
// could not be), and when the instances ahead are let out again.
void setInstanceAheadNotice(std::function<void()> notice);
// While held, the instance made ahead is not given out, as while it is still on its way (tests).
void holdInstancesAhead(bool held);
// The "ao" list findAudioOutputAhead() found; empty until found, or when nothing was learnt.
QByteArray audioDriversFound();
// No more instances ahead; the ready one is torn down.
void closeInstancesAhead();

// Hands a released instance to the teardown thread.
void tearDownInBackground(std::shared_ptr<MpvInstance> instance);
// Blocks until every instance handed over has been destroyed.
void waitForBackgroundTeardowns();

} // namespace components
