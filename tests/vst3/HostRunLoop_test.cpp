/*
 * Drives the adapter that puts timers and descriptor watches on a host's Linux run loop, then the
 * shared instance timer that moves onto such a loop while a view is attached. The first tests fire
 * a fake loop by hand, so callbacks run on the test's own thread; later ones give the loop to a UI
 * thread and compare thread ids. Detaching the loop that carries the timer passes it to another
 * attached loop, or back to a private thread when none is left. The tests detach an adapter before
 * destroying it and drop their own loop reference last.
 */
#include "vst3/HostRunLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ViewFakes.h"
#include "core/PlugBase.h"
#include "core/PlugInstanceList.h"
#include "support/FakeHost.h"
#include "vst3/VST3WrapEditorView.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace viewtest;

TEST(HostRunLoopAdapter, EachTimerIsAHandlerOfItsOwnUntilRemoved) {
    auto* loop = new FakeRunLoop;
    // Declared outside the scope so that a handler can be inspected after the adapter that made it
    // is gone.
    Linux::ITimerHandler* held = nullptr;
    {
        HostRunLoop adapter(loop);
        // One reference comes from new and one from the adapter; the count must be back at 1 once
        // the adapter has ended.
        EXPECT_EQ(loop->refs.load(), 2u);
        int a = 0, b = 0;
        const auto idA = adapter.addTimer(10, [&] { ++a; });
        const auto idB = adapter.addTimer(25, [&] { ++b; });
        EXPECT_NE(idA, 0u);
        EXPECT_NE(idB, 0u);
        EXPECT_NE(idA, idB);
        auto intervals = loop->intervals();
        // Sorted because the order in which the loop lists its timers is no part of the contract
        // under test.
        std::sort(intervals.begin(), intervals.end());
        EXPECT_EQ(intervals, (std::vector<Linux::TimerInterval>{10, 25}));
        loop->fireTimers(true);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 1);

        // A handler is an FUnknown that answers its own interface only.
        Linux::ITimerHandler* handler = loop->anyTimer();
        void* obj = nullptr;
        ASSERT_EQ(handler->queryInterface(Linux::ITimerHandler::iid, &obj), kResultOk);
        EXPECT_EQ(obj, handler);
        // A successful queryInterface hands out a reference. Left unreleased, it would keep the
        // handler's count above 0 in the release checks further down.
        static_cast<FUnknown*>(obj)->release();
        EXPECT_EQ(handler->queryInterface(Linux::IEventHandler::iid, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);

        // Holding a reference of our own shows that neither host nor adapter keeps one.
        Linux::ITimerHandler* handlerA = loop->timerWithInterval(10);
        // This reference keeps the handler alive across removeTimer. The release below then
        // answers 0 only if the loop and the adapter have both let go.
        handlerA->addRef();
        adapter.removeTimer(idA);
        EXPECT_EQ(loop->timerCount(), 1u);
        EXPECT_EQ(handlerA->release(), 0u);
        // The second round reaches just the 25 timer: b goes from 1 to 2 while a stays at 1.
        loop->fireTimers(true);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 2);
        adapter.removeTimer(idA);  // twice, or an unknown id: nothing
        adapter.removeTimer(9999);

        // A period of 0 asks the host for the shortest one.
        adapter.addTimer(0, [] {});
        // The two timers are the remaining 25 and the new one, which the loop sees with an
        // interval of 1 instead of 0.
        EXPECT_EQ(loop->timerCount(), 2u);
        intervals = loop->intervals();
        EXPECT_EQ(std::count(intervals.begin(), intervals.end(), 1u), 1);
        held = loop->timerWithInterval(1);
        held->addRef();
    }
    // The adapter's end unregisters what was left and lets go of the host's loop.
    EXPECT_EQ(loop->timerCount(), 0u);
    // The adapter was destroyed with two timers still registered, so this count shows that its
    // destructor dropped its handler references too.
    EXPECT_EQ(held->release(), 0u);
    EXPECT_EQ(loop->refs.load(), 1u);
    loop->release();
}

TEST(HostRunLoopAdapter, RemovedTimerIsNeverCalledAgain) {
    auto* loop = new FakeRunLoop;
    HostRunLoop adapter(loop);
    // Removing itself from inside its callback.
    int selfRemoving = 0;
    // Declared before the callback, which captures it by reference. The value is read when the
    // timer fires, after addTimer has returned and filled it in.
    platform::RunLoop::TimerId id = 0;
    id = adapter.addTimer(10, [&] {
        ++selfRemoving;
        // Destroys the registration while its own callback is still running, so the adapter has to
        // keep the handler usable until the call returns.
        adapter.removeTimer(id);
    });
    loop->fireTimers(true);
    // A second round finds no timer left, which keeps the count at 1.
    loop->fireTimers(true);
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(loop->timerCount(), 0u);

    // A host that still calls a handler it was told to forget (it was in the middle of a round).
    int late = 0;
    const auto lateId = adapter.addTimer(10, [&] { ++late; });
    Linux::ITimerHandler* handler = loop->anyTimer();
    // Stands in for the reference a host may still hold in mid-round, so that the late onTimer
    // call lands on a live object.
    handler->addRef();
    adapter.removeTimer(lateId);
    // The handler still exists but has been cut off from its callback, so the call has no effect.
    handler->onTimer();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(handler->release(), 0u);
    loop->release();
}

TEST(HostRunLoopAdapter, RefusedOrMissingLoopGivesNoTimerAndNoWatch) {
    auto* loop = new FakeRunLoop;
    loop->refuseTimers = true;
    {
        HostRunLoop adapter(loop);
        // An id of 0 means that no timer was made; ids of real timers differ from 0.
        EXPECT_EQ(adapter.addTimer(10, [] {}), 0u);
    }
    // A refused registration must leave no reference to the loop behind once the adapter has gone.
    EXPECT_EQ(loop->refs.load(), 1u);
    loop->release();

    // An adapter without a loop stays callable: requests report failure through 0 or false, and
    // removals do nothing.
    HostRunLoop none(nullptr);
    EXPECT_EQ(none.addTimer(10, [] {}), 0u);
    EXPECT_FALSE(none.watchFd(0, [] {}));
    none.removeTimer(1);
    none.unwatchFd(0);
}

TEST(HostRunLoopAdapter, DescriptorsAreWatchedThroughEventHandlers) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    auto* loop = new FakeRunLoop;
    {
        HostRunLoop adapter(loop);
        int first = 0, second = 0;
        ASSERT_TRUE(adapter.watchFd(pipeFds[0], [&] { ++first; }));
        EXPECT_EQ(loop->watchedFds(), std::vector<int>{pipeFds[0]});
        // The pipe is still empty, so its read end is not readable and the callback must stay
        // silent.
        loop->fireReadable();
        EXPECT_EQ(first, 0);
        // This byte is never read back. The descriptor therefore stays readable, and later rounds
        // can call a handler without another write.
        ASSERT_EQ(::write(pipeFds[1], "x", 1), 1);
        loop->fireReadable();
        EXPECT_EQ(first, 1);

        void* obj = nullptr;
        Linux::IEventHandler* handler = loop->anyEventHandler();
        ASSERT_EQ(handler->queryInterface(Linux::IEventHandler::iid, &obj), kResultOk);
        static_cast<FUnknown*>(obj)->release();
        EXPECT_EQ(handler->queryInterface(Linux::ITimerHandler::iid, &obj), kNoInterface);

        // Watching the same descriptor again replaces the handler.
        ASSERT_TRUE(adapter.watchFd(pipeFds[0], [&] { ++second; }));
        EXPECT_EQ(loop->watchedFds(), std::vector<int>{pipeFds[0]});
        loop->fireReadable();
        // The unread byte triggers the new callback only: first stays at 1 and second becomes 1,
        // so the old handler has really been replaced.
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);

        Linux::IEventHandler* watching = loop->anyEventHandler();
        watching->addRef();
        adapter.unwatchFd(pipeFds[0]);
        EXPECT_TRUE(loop->watchedFds().empty());
        EXPECT_EQ(watching->release(), 0u);
        // The byte is still waiting in the pipe, so second staying at 1 comes from the removal and
        // not from a lack of data.
        loop->fireReadable();
        EXPECT_EQ(second, 1);
        EXPECT_FALSE(adapter.watchFd(-1, [] {}));

        // Left watched on purpose: the adapter's destructor has to unregister it, which the empty
        // list after the scope confirms.
        ASSERT_TRUE(adapter.watchFd(pipeFds[0], [] {}));
    }
    EXPECT_TRUE(loop->watchedFds().empty());
    EXPECT_EQ(loop->refs.load(), 1u);
    loop->release();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(HostRunLoopAdapter, ChangesFromAnotherThreadReachTheHostOnTheUiThread) {
    auto* loop = new FakeRunLoop;
    UiThread ui(loop);
    // Built on the UI thread, since the adapter has to treat that thread as the one allowed to
    // call the host's loop.
    auto adapter = ui.call([&] { return std::make_unique<HostRunLoop>(loop); });
    // Atomic because the callbacks write them on the UI thread while this thread polls them.
    std::atomic<int> first{0}, second{0};
    const auto firstId = ui.call([&] { return adapter->addTimer(5, [&] { ++first; }); });
    ASSERT_TRUE(waitFor([&] { return first > 0; }));

    // This thread plays a host's worker thread.
    adapter->removeTimer(firstId);
    // Read straight after removeTimer returns. The callback must be dead from that moment, even
    // though the loop may hear of the removal later.
    const int firstAtRemoval = first;
    const auto secondId = adapter->addTimer(5, [&] { ++second; });
    EXPECT_NE(secondId, 0u);
    // Waits for both halves of the deferred work: the new timer fires, and the old registration
    // has left the loop, so that one remains.
    ASSERT_TRUE(waitFor([&] { return second >= 3 && loop->timerCount() == 1; }));
    EXPECT_EQ(first, firstAtRemoval);
    adapter->removeTimer(secondId);
    ASSERT_TRUE(waitFor([&] { return loop->timerCount() == 0; }));

    // The destructor talks to the loop as well, so it has to run on the UI thread for the thread
    // check below to hold.
    ui.call([&] { adapter.reset(); });
    for (auto id : loop->threads()) EXPECT_EQ(id, ui.id());
    EXPECT_EQ(loop->refs.load(), 1u);
    // Takes the loop away from the UI thread before the last reference is dropped, so that thread
    // cannot drive a deleted loop.
    ui.setLoops({});
    loop->release();
}

TEST(ViewLoops, CurrentLoopFollowsTheFirstAttachedViewAndListenersHearEachChange) {
    auto* loopA = new FakeRunLoop;
    auto* loopB = new FakeRunLoop;
    auto adapterA = std::make_unique<HostRunLoop>(loopA);
    auto adapterB = std::make_unique<HostRunLoop>(loopB);
    std::vector<Linux::IRunLoop*> heard;
    const auto listener = addViewLoopListener([&](Linux::IRunLoop* l) { heard.push_back(l); });

    // The attached loops are state shared by the whole process, so this test depends on earlier
    // ones having detached theirs.
    EXPECT_EQ(currentViewLoop(), nullptr);
    attachViewLoop(adapterA.get());
    EXPECT_EQ(currentViewLoop(), loopA);
    attachViewLoop(adapterB.get());
    attachViewLoop(adapterA.get());  // again: nothing changes
    EXPECT_EQ(currentViewLoop(), loopA);
    detachViewLoop(adapterB.get());  // not the carrier: nothing changes
    // Puts the second adapter back in line, so that it can take over when the first one leaves on
    // the next line.
    attachViewLoop(adapterB.get());
    detachViewLoop(adapterA.get());
    EXPECT_EQ(currentViewLoop(), loopB);
    detachViewLoop(adapterA.get());  // not attached
    detachViewLoop(adapterB.get());
    EXPECT_EQ(currentViewLoop(), nullptr);
    // Six effective or repeated steps collapse into three reports: the first attach, the hand-over
    // and the last detach. Listeners hear a change of the current loop, not each attach or detach.
    EXPECT_EQ(heard, (std::vector<Linux::IRunLoop*>{loopA, loopB, nullptr}));

    removeViewLoopListener(listener);
    attachViewLoop(adapterA.get());
    detachViewLoop(adapterA.get());
    // Attaching and detaching once more would have added two entries if the removed listener were
    // still called.
    EXPECT_EQ(heard.size(), 3u);
    attachViewLoop(nullptr);
    EXPECT_EQ(currentViewLoop(), nullptr);

    adapterA.reset();
    adapterB.reset();
    loopA->release();
    loopB->release();
}

// ---- The instance timer on the host's loop ---------------------------------------------------

ParamInfo gTable[1] = {{"Level", "", 0.f, 0.f, 1.f, 0, 0.f, 0}};

// Where the timer ran each instance's model tick and its editor's idle.
struct ThreadLog {
    // Guards both vectors, which the timer's thread fills while the test thread reads and clears
    // them.
    std::mutex lock;
    std::vector<std::thread::id> ticks, idles;
    void clear() {
        std::lock_guard guard(lock);
        ticks.clear();
        idles.clear();
    }
    std::size_t tickCount() {
        std::lock_guard guard(lock);
        return ticks.size();
    }
    std::size_t idleCount() {
        std::lock_guard guard(lock);
        return idles.size();
    }
    // Copies under the lock and folds duplicates, so comparing with a set of one id proves that
    // all logged ticks ran on that thread and that there was at least one.
    std::set<std::thread::id> tickThreads() {
        std::lock_guard guard(lock);
        return {ticks.begin(), ticks.end()};
    }
    std::set<std::thread::id> idleThreads() {
        std::lock_guard guard(lock);
        return {idles.begin(), idles.end()};
    }
};

class ThreadLoggingEditor : public RecordingEditor {
public:
    explicit ThreadLoggingEditor(ThreadLog& log) : log_(log) {}
    void idle() override {
        std::lock_guard guard(log_.lock);
        log_.idles.push_back(std::this_thread::get_id());
    }

private:
    // A reference, not a copy: the log has to outlive the editor. The fixture owns it, so it
    // outlasts the objects made in a test body.
    ThreadLog& log_;
};

class TimerPlug : public PlugBase {
public:
    explicit TimerPlug(ThreadLog& log)
        : PlugBase(testsupport::FakeHost::callback, 1, 1, fourCharCode('V', 'w', 'T', 't'), gTable,
                   1),
          log_(log) {
        setEditor(new ThreadLoggingEditor(log));
        // Comes last in the constructor, because a tick may arrive from another thread as soon as
        // the instance is registered; log_ and the editor must be ready by then.
        registerInstance(this);
    }
    // Unregisters while the onTimerTick override and log_ still exist, before the base class is
    // torn down.
    ~TimerPlug() override { unregisterInstance(this); }
    void onTimerTick() override {
        std::lock_guard guard(log_.lock);
        log_.ticks.push_back(std::this_thread::get_id());
    }
    void processBody(float**, float**, VstInt32, float) override {}
    void processDoubleBody(double**, double**, VstInt32, double) override {}

private:
    ThreadLog& log_;
};

class ViewLoopTimerTest : public ::testing::Test {
protected:
    testsupport::FakeHost host;
    ThreadLog log;

    void TearDown() override {
        EXPECT_EQ(currentViewLoop(), nullptr);
        // Clears the loop setting of the process-wide timer, so that a test cannot pass its loop
        // on to the next one.
        setInstanceTimerLoop(nullptr, false);
    }

    // Clears the log, waits for `count` more ticks and answers the threads they ran on.
    std::set<std::thread::id> nextTickThreads(std::size_t count) {
        log.clear();
        // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
        // With two instances alive, a count of 6 is about three ticks for each.
        EXPECT_TRUE(waitFor([&] { return log.tickCount() >= count; }));
        return log.tickThreads();
    }
};

TEST_F(ViewLoopTimerTest, TickAndIdleRunOnTheAttachedViewsLoopOnly) {
    auto* loop = new FakeRunLoop;
    UiThread ui(loop);
    TimerPlug plug(log);
    // No view yet: model ticks on the private thread, no idle.
    EXPECT_EQ(nextTickThreads(3).count(ui.id()), 0u);
    EXPECT_EQ(log.idleCount(), 0u);

    auto adapter = ui.call([&] {
        auto a = std::make_unique<HostRunLoop>(loop);
        attachViewLoop(a.get());
        return a;
    });
    EXPECT_EQ(loop->intervals(), std::vector<Linux::TimerInterval>{10});
    EXPECT_FALSE(instanceTimerThreadRunning());
    // Once attach has returned, nothing runs on the private thread any more.
    EXPECT_EQ(nextTickThreads(5), std::set<std::thread::id>{ui.id()});
    // Idles are waited for separately, because the wait above counts model ticks alone.
    ASSERT_TRUE(waitFor([&] { return log.idleCount() >= 5; }));
    EXPECT_EQ(log.idleThreads(), std::set<std::thread::id>{ui.id()});
    EXPECT_EQ(log.tickThreads(), std::set<std::thread::id>{ui.id()});
    // Registered and removed on the UI thread only.
    for (auto id : loop->threads()) EXPECT_EQ(id, ui.id());

    ui.call([&] {
        // Detached before the reset, since the list of attached loops works with the bare adapter
        // pointer.
        detachViewLoop(adapter.get());
        adapter.reset();
    });
    EXPECT_EQ(loop->timerCount(), 0u);
    EXPECT_TRUE(instanceTimerThreadRunning());
    EXPECT_EQ(nextTickThreads(3).count(ui.id()), 0u);
    // The log was cleared after the detach, so 0 means that no editor idle ran on the private
    // thread either.
    EXPECT_EQ(log.idleCount(), 0u);
    for (auto id : loop->threads()) EXPECT_EQ(id, ui.id());
    ui.setLoops({});
    loop->release();
}

TEST_F(ViewLoopTimerTest, InstancesMadeOnAnotherThreadLeaveHostCallsOnTheUiThread) {
    auto* loop = new FakeRunLoop;
    UiThread ui(loop);
    TimerPlug first(log);
    auto adapter = ui.call([&] {
        auto a = std::make_unique<HostRunLoop>(loop);
        attachViewLoop(a.get());
        return a;
    });
    {
        // A host's worker thread makes and deletes an instance while the view is open.
        TimerPlug second(log);
        EXPECT_EQ(nextTickThreads(6), std::set<std::thread::id>{ui.id()});
    }
    EXPECT_EQ(nextTickThreads(3), std::set<std::thread::id>{ui.id()});
    // Polled rather than checked once, as a change asked for on this thread may reach the loop
    // later. One shared timer serves all instances.
    EXPECT_TRUE(waitFor([&] { return loop->timerCount() == 1; }));
    ui.call([&] {
        detachViewLoop(adapter.get());
        adapter.reset();
    });
    EXPECT_EQ(loop->timerCount(), 0u);
    for (auto id : loop->threads()) EXPECT_EQ(id, ui.id());
    ui.setLoops({});
    loop->release();
}

TEST_F(ViewLoopTimerTest, TwoViewsOnTwoInstancesHandTheTimerOver) {
    auto* loopA = new FakeRunLoop;
    auto* loopB = new FakeRunLoop;
    auto* frameA = new FakePlugFrame(loopA);
    auto* frameB = new FakePlugFrame(loopB);
    UiThread ui;
    ui.setLoops({loopA, loopB});
    TimerPlug plugA(log), plugB(log);
    auto* componentA = new RecordingEffect;
    auto* componentB = new RecordingEffect;

    auto open = [&](RecordingEffect* component, PlugBase& plug, FakePlugFrame* frame) {
        // The whole life of a view is played on the UI thread, as a host would do it, and so are
        // the loop calls that attaching causes.
        return ui.call([&] {
            auto* view = new VST3WrapEditorView(component, plug.getEditor(), "Test Host");
            view->setFrame(frame);
            EXPECT_EQ(
                view->attached(reinterpret_cast<void*>(0x3c00007ul), kPlatformTypeX11EmbedWindowID),
                kResultOk);
            return view;
        });
    };
    auto* viewA = open(componentA, plugA, frameA);
    auto* viewB = open(componentB, plugB, frameB);
    EXPECT_EQ(loopA->timerCount(), 1u);
    // The second view is attached, but its loop carries no timer while the first one does: one
    // timer ticks both instances.
    EXPECT_EQ(loopB->timerCount(), 0u);
    EXPECT_EQ(currentViewLoop(), loopA);
    EXPECT_EQ(nextTickThreads(6), std::set<std::thread::id>{ui.id()});

    // The view carrying the timer goes: the timer moves to the other view's loop.
    ui.call([&] {
        viewA->removed();
        viewA->release();
    });
    EXPECT_EQ(loopA->timerCount(), 0u);
    EXPECT_EQ(loopB->timerCount(), 1u);
    EXPECT_EQ(currentViewLoop(), loopB);
    EXPECT_EQ(nextTickThreads(6), std::set<std::thread::id>{ui.id()});
    ASSERT_TRUE(waitFor([&] { return log.idleCount() >= 2; }));
    EXPECT_EQ(log.idleThreads(), std::set<std::thread::id>{ui.id()});

    // The last view goes: back to the private thread, model ticks only.
    ui.call([&] {
        viewB->removed();
        viewB->release();
    });
    EXPECT_EQ(loopB->timerCount(), 0u);
    EXPECT_EQ(currentViewLoop(), nullptr);
    EXPECT_EQ(nextTickThreads(3).count(ui.id()), 0u);
    EXPECT_EQ(log.idleCount(), 0u);

    for (auto* l : {loopA, loopB})
        for (auto id : l->threads()) EXPECT_EQ(id, ui.id());
    componentA->release();
    componentB->release();
    frameA->release();
    frameB->release();
    ui.setLoops({});
    loopA->release();
    loopB->release();
}

}  // namespace
