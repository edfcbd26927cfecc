#include "core/PlugInstanceList.h"

#include "core/Alerts.h"
#include "core/NeverDestroyed.h"
#include "core/PlugBase.h"
#include "kit/vst2/AEffEditor.h"
#include "platform/RunLoop.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kTimerPeriodMs = 10;

struct InstanceList {
    // Guards every member. Never held while an instance is called.
    std::mutex lock;
    std::condition_variable callFinished;
    std::vector<PlugBase*> instances;
    PlugBase* calling = nullptr;  // the instance a pass is calling right now
    std::thread::id passThread;

    platform::RunLoop* loop = nullptr;  // null: the private timer thread
    bool editorIdle = false;
    platform::RunLoop::TimerId timerId = 0;
    platform::RunLoop* timerLoop = nullptr;  // the loop timerId belongs to
    // Exists only while it carries the timer, or while it idles after a pass on it removed the
    // timer (it cannot join itself); the next call from another thread joins it then.
    std::unique_ptr<platform::TimerThread> privateThread;
    int joining = 0;   // private threads being joined outside the lock
    int removing = 0;  // removeTimer calls running outside the lock (their loop must outlive them)
    std::condition_variable threadJoined;
};

InstanceList& list() {
    // Never destroyed: a pass may still run while the process exits.
    static NeverDestroyed<InstanceList> instance;
    return instance.value;
}

thread_local int tPassDepth = 0;

bool isRegistered(InstanceList& l, PlugBase* plug) {
    return std::find(l.instances.begin(), l.instances.end(), plug) != l.instances.end();
}

// Calls fn(plug) unless the instance was unregistered meanwhile; marks the call so that an
// unregistration from another thread waits for it.
template <class Fn>
bool callIfRegistered(InstanceList& l, PlugBase* plug, Fn fn) {
    {
        std::lock_guard guard(l.lock);
        if (!isRegistered(l, plug)) return false;
        l.calling = plug;
        l.passThread = std::this_thread::get_id();
    }
    fn(plug);
    {
        std::lock_guard guard(l.lock);
        l.calling = nullptr;
    }
    l.callFinished.notify_all();
    return true;
}

}  // namespace

bool inInstanceTimerPass() { return tPassDepth > 0; }

void runInstanceTimerPass(bool editorIdle) {
    InstanceList& l = list();
    // A pass that fires inside a callback of this thread's pass (a modal loop) does nothing:
    // the outer pass is still using its instance.
    if (tPassDepth > 0) return;
    std::vector<PlugBase*> snapshot;
    {
        std::lock_guard guard(l.lock);
        snapshot = l.instances;
    }
    if (snapshot.empty()) return;
    ++tPassDepth;
    for (PlugBase* plug : snapshot) {
        // Instances registered during the pass wait for the next one; removed ones are skipped.
        // On the GUI thread the tick holds the editor's view lock while a frame is open: the
        // model may then change what the views show without racing an input or a draw.
        callIfRegistered(l, plug, [editorIdle](PlugBase* p) {
            std::unique_lock<std::recursive_timed_mutex> views;
            if (editorIdle) {
                if (AEffEditor* editor = p->getEditor()) {
                    if (std::recursive_timed_mutex* lock = editor->viewLock())
                        views = std::unique_lock(*lock);
                }
            }
            p->onTimerTick();
        });
        if (editorIdle) {
            callIfRegistered(l, plug, [](PlugBase* p) {
                if (AEffEditor* editor = p->getEditor()) editor->idle();
            });
        }
    }
    --tPassDepth;
    // Boxes are shown once no instance is being called, so whatever the user's desktop does
    // while a box is up cannot pull an instance away under a running call.
    if (editorIdle) Alerts::instance().showPending();
}

namespace {

void startLocked(InstanceList& l) {
    if (l.timerId != 0 || l.instances.empty()) return;
    platform::RunLoop* loop = l.loop;
    if (!loop) {
        if (!l.privateThread) l.privateThread = std::make_unique<platform::TimerThread>();
        loop = l.privateThread.get();
    }
    const bool idle = l.loop ? l.editorIdle : false;
    l.timerLoop = loop;
    l.timerId = loop->addTimer(kTimerPeriodMs, [idle] { runInstanceTimerPass(idle); });
}

// Stops the timer; the lock is released while a timer thread finishes a running pass.
void stopLocked(InstanceList& l, std::unique_lock<std::mutex>& guard) {
    if (l.timerId == 0) return;
    const auto id = l.timerId;
    platform::RunLoop* loop = l.timerLoop;
    l.timerId = 0;
    l.timerLoop = nullptr;
    ++l.removing;
    guard.unlock();
    loop->removeTimer(id);
    guard.lock();
    --l.removing;
    l.threadJoined.notify_all();
}

// Stops and joins the private timer thread once it carries no timer. The join runs without the
// lock: a pass on that thread that removed its own timer may still be finishing and needs it.
// Never from that thread itself; it then stays, idle, until a call from another thread. Nor
// while another thread is still inside its removeTimer; that thread joins it when it is back.
void joinIdleThread(InstanceList& l, std::unique_lock<std::mutex>& guard) {
    if (!l.privateThread || l.timerLoop == l.privateThread.get() || l.removing > 0 ||
        l.privateThread->onTimerThread())
        return;
    std::unique_ptr<platform::TimerThread> idle = std::move(l.privateThread);
    ++l.joining;
    guard.unlock();
    idle.reset();
    guard.lock();
    --l.joining;
    l.threadJoined.notify_all();
}

// Ends every change. While one thread was removing the timer without the lock, another may have
// started a new one for instances that are gone by now: no timer runs for an empty list.
void settleLocked(InstanceList& l, std::unique_lock<std::mutex>& guard) {
    while (l.instances.empty() && l.timerId != 0) stopLocked(l, guard);
    joinIdleThread(l, guard);
}

}  // namespace

void startInstanceTimer() {
    InstanceList& l = list();
    std::lock_guard guard(l.lock);
    startLocked(l);
}

void stopInstanceTimer() {
    InstanceList& l = list();
    std::unique_lock guard(l.lock);
    stopLocked(l, guard);
    settleLocked(l, guard);
}

bool instanceTimerRunning() {
    InstanceList& l = list();
    std::lock_guard guard(l.lock);
    return l.timerId != 0;
}

bool instanceTimerThreadRunning() {
    InstanceList& l = list();
    std::lock_guard guard(l.lock);
    return l.privateThread != nullptr || l.joining > 0;
}

bool shutdownInstanceTimer() {
    InstanceList& l = list();
    std::unique_lock guard(l.lock);
    // A pass cannot wait for its own thread to end.
    if (tPassDepth > 0 || (l.privateThread && l.privateThread->onTimerThread())) return false;
    stopLocked(l, guard);
    l.loop = nullptr;
    l.editorIdle = false;
    // Other callers may still be joining a thread they took away, or removing a timer from the
    // current one (then it is joined here once they are done).
    for (;;) {
        l.threadJoined.wait(guard, [&] { return l.joining == 0 && l.removing == 0; });
        if (!l.privateThread || l.timerLoop == l.privateThread.get()) break;
        joinIdleThread(l, guard);
    }
    // The list's own storage goes with the last instance (the module may be unloaded next).
    if (l.instances.empty()) std::vector<PlugBase*>().swap(l.instances);
    return l.privateThread == nullptr;
}

void registerInstance(PlugBase* plug) {
    if (!plug) return;
    InstanceList& l = list();
    std::unique_lock guard(l.lock);
    stopLocked(l, guard);
    l.instances.push_back(plug);
    startLocked(l);
    settleLocked(l, guard);
}

void unregisterInstance(PlugBase* plug) {
    InstanceList& l = list();
    std::unique_lock guard(l.lock);
    stopLocked(l, guard);
    l.instances.erase(std::remove(l.instances.begin(), l.instances.end(), plug), l.instances.end());
    // A pass on another thread may be inside this very instance: wait until it has left.
    if (l.passThread != std::this_thread::get_id())
        l.callFinished.wait(guard, [&] { return l.calling != plug; });
    startLocked(l);
    settleLocked(l, guard);
}

void setInstanceTimerLoop(platform::RunLoop* loop, bool editorIdle) {
    InstanceList& l = list();
    std::unique_lock guard(l.lock);
    const bool wasRunning = l.timerId != 0;
    // The new driver is set first, so that a timer another thread starts while this one stops
    // the old timer already lands on it.
    l.loop = loop;
    l.editorIdle = loop ? editorIdle : false;
    stopLocked(l, guard);
    if (wasRunning) startLocked(l);
    settleLocked(l, guard);
}

std::size_t instanceCount() {
    InstanceList& l = list();
    std::lock_guard guard(l.lock);
    return l.instances.size();
}
