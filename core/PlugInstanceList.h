#pragma once
// Every live plug-in object of the process, serviced by one 10 ms timer: for each instance in
// registration order, its model tick and then (when the timer runs on the GUI thread) its
// editor's idle.
//
// What drives the timer depends on the build: the standalone program's own loop, the host's run
// loop while a view is attached, or a private timer thread that runs model ticks only. Whatever
// drives it, passes never overlap, so one instance's tick and idle never run at the same time.
//
// The private timer thread lives only while it carries the timer: it is stopped and joined when
// the last instance unregisters or the timer stops or moves to a loop, and made again when the
// timer next starts on it. A pass on that thread cannot join it; when such a pass removes the
// last instance the thread stays, idle and without timers, until the next call of this list
// from another thread (or shutdownInstanceTimer) joins it.

#include <cstddef>

namespace platform {
class RunLoop;
}
class PlugBase;

// Called at the end of a product's constructor / the start of its destructor. After
// unregisterInstance returns, the timer never calls the object again (it waits for a call in
// progress on another thread to finish).
void registerInstance(PlugBase* plug);
void unregisterInstance(PlugBase* plug);

void startInstanceTimer();
void stopInstanceTimer();
bool instanceTimerRunning();
// True while the private timer thread exists (including while it is being joined).
bool instanceTimerThreadRunning();
// For module exit: stops the timer whatever drives it, forgets the loop (back to the private
// thread, as at load) and joins the private thread. Answers true once no thread of this list
// runs; false when called from inside a timer pass (which cannot wait for its own thread) or
// when another thread registered an instance meanwhile. Instances registered later start the
// timer again.
bool shutdownInstanceTimer();

// One pass over the instances (what each timer tick runs). editorIdle: also call the editors'
// idle and show pending alerts; only on the GUI thread.
void runInstanceTimerPass(bool editorIdle);
// True while a pass is calling into an instance on this thread.
bool inInstanceTimerPass();

// Chooses what drives the timer from now on: a loop whose thread is the GUI thread (editorIdle
// true), or nullptr for the private timer thread (model ticks only). The running timer moves to
// the new driver.
void setInstanceTimerLoop(platform::RunLoop* loop, bool editorIdle);

std::size_t instanceCount();
