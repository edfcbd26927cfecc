#include "core/PlugInstanceList.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Alerts.h"
#include "core/PlugBase.h"
#include "kit/vst2/AEffEditor.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/RunLoop.h"
#include "support/FakeHost.h"
#include "support/LockProbe.h"

namespace {

ParamInfo gTable[1] = {{"Level", "", 0.f, 0.f, 1.f, 0, 0.f, 0}};

// What the timer did, across instances, in order.
struct Log {
    std::mutex lock;
    std::vector<std::string> events;
    void add(const std::string& e) {
        std::lock_guard g(lock);
        events.push_back(e);
    }
    std::vector<std::string> take() {
        std::lock_guard g(lock);
        return std::exchange(events, {});
    }
};

class LoggingEditor : public AEffEditor {
public:
    LoggingEditor(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void idle() override { log_.add(name_ + ".idle"); }

private:
    std::string name_;
    Log& log_;
};

class TestPlug : public PlugBase {
public:
    TestPlug(std::string name, Log& log, bool withEditor, std::function<void()> tick = nullptr)
        : PlugBase(testsupport::FakeHost::callback, 1, 1, fourCharCode('T', 'e', 'S', 't'), gTable,
                   1),
          name_(std::move(name)),
          log_(log) {
        onTick = std::move(tick);
        if (withEditor) setEditor(new LoggingEditor(name_, log));
        registerInstance(this);
    }
    ~TestPlug() override { unregisterInstance(this); }
    void onTimerTick() override {
        log_.add(name_ + ".tick");
        if (onTick) onTick();
    }
    // Set before registration when a timer thread may already be running.
    std::function<void()> onTick;
    void processBody(float**, float**, VstInt32, float) override {}
    void processDoubleBody(double**, double**, VstInt32, double) override {}

private:
    std::string name_;
    Log& log_;
};

class InstanceTimerTest : public ::testing::Test {
protected:
    testsupport::FakeHost host;
    platform::TestClock clock{0};
    platform::EventLoop loop;
    Log log;
    void SetUp() override {
        platform::setClockForTesting(&clock);
        setInstanceTimerLoop(&loop, true);
    }
    void TearDown() override {
        setInstanceTimerLoop(nullptr, false);
        platform::setClockForTesting(nullptr);
    }
    void tick() {
        clock.advance(10);
        loop.runOnce(0);
    }
};

using Events = std::vector<std::string>;

TEST_F(InstanceTimerTest, EachTickRunsModelTickThenEditorIdleInRegistrationOrder) {
    TestPlug a("A", log, true);
    TestPlug b("B", log, true);
    TestPlug c("C", log, false);  // no editor: tick only
    clock.advance(9);
    loop.runOnce(0);
    EXPECT_TRUE(log.take().empty());
    tick();
    EXPECT_EQ(log.take(), (Events{"A.tick", "A.idle", "B.tick", "B.idle", "C.tick"}));
    tick();
    EXPECT_EQ(log.take().size(), 5u);
}

TEST_F(InstanceTimerTest, TimerRunsOnlyWhileInstancesLive) {
    EXPECT_FALSE(instanceTimerRunning());
    {
        TestPlug a("A", log, false);
        EXPECT_TRUE(instanceTimerRunning());
    }
    EXPECT_FALSE(instanceTimerRunning());
    tick();
    EXPECT_TRUE(log.take().empty());
    TestPlug again("B", log, false);
    EXPECT_TRUE(instanceTimerRunning());
    tick();
    EXPECT_EQ(log.take(), (Events{"B.tick"}));
}

TEST_F(InstanceTimerTest, RemovalDuringAPassSkipsNobodyAndCallsNobodyTwice) {
    auto a = std::make_unique<TestPlug>("A", log, true);
    auto b = std::make_unique<TestPlug>("B", log, true);
    auto c = std::make_unique<TestPlug>("C", log, true);
    // A's tick destroys B (an earlier-registered removal shifts the list) and itself goes on.
    a->onTick = [&] { b.reset(); };
    tick();
    EXPECT_EQ(log.take(), (Events{"A.tick", "A.idle", "C.tick", "C.idle"}));
    // C's tick destroys A, which already ran this pass; C must still get its idle.
    a->onTick = nullptr;
    c->onTick = [&] { a.reset(); };
    tick();
    EXPECT_EQ(log.take(), (Events{"A.tick", "A.idle", "C.tick", "C.idle"}));
    tick();
    EXPECT_EQ(log.take(), (Events{"C.tick", "C.idle"}));
}

TEST_F(InstanceTimerTest, AnInstanceThatRemovesItselfGetsNoIdle) {
    auto a = std::make_unique<TestPlug>("A", log, true);
    TestPlug b("B", log, true);
    a->onTick = [&] { unregisterInstance(a.get()); };
    tick();
    EXPECT_EQ(log.take(), (Events{"A.tick", "B.tick", "B.idle"}));
}

TEST_F(InstanceTimerTest, AlertsRaisedInsideThePassAreShownAfterEveryInstanceWasCalled) {
    platform::ScriptedMessageBox boxes;
    platform::setMessageBoxHost(&boxes);
    Alerts::instance().clear();
    TestPlug a("A", log, true);
    TestPlug b("B", log, true);
    a.onTick = [&] {
        Alerts::instance().add("Tobrace", "Error: from A");
        Alerts::instance().showPending();  // what an editor idle does: deferred inside a pass
    };
    boxes.whileShown = [&](const platform::ScriptedMessageBox::Shown&) {
        log.add("box");
        runInstanceTimerPass(true);  // a timer firing while the box is up
    };
    tick();
    EXPECT_EQ(log.take(), (Events{"A.tick", "A.idle", "B.tick", "B.idle", "box", "A.tick", "A.idle",
                                  "B.tick", "B.idle"}));
    platform::setMessageBoxHost(nullptr);
    Alerts::instance().clear();
}

// An editor with a view tree: its lock is what every input into the tree holds.
class LockingEditor : public AEffEditor {
public:
    std::recursive_timed_mutex views;
    bool hasViews = true;
    std::recursive_timed_mutex* viewLock() override { return hasViews ? &views : nullptr; }
};

using testsupport::freeForOtherThreads;

TEST_F(InstanceTimerTest, TheModelTickOfTheGuiPassHoldsTheEditorsViewLock) {
    TestPlug a("A", log, false);
    auto* editor = new LockingEditor;
    a.setEditor(editor);
    std::vector<bool> heldInTick;
    a.onTick = [&] { heldInTick.push_back(!freeForOtherThreads(editor->views)); };
    runInstanceTimerPass(true);   // the GUI thread's pass
    runInstanceTimerPass(false);  // a pass without editor idle takes no view lock
    editor->hasViews = false;     // no frame open: nothing to take
    runInstanceTimerPass(true);
    EXPECT_EQ(heldInTick, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(freeForOtherThreads(editor->views));
}

TEST(InstanceTimerThread, PrivateTimerThreadRunsTicksOnlyAndUnregisterWaitsForARunningCall) {
    testsupport::FakeHost host;
    Log log;
    setInstanceTimerLoop(nullptr, false);
    std::atomic<bool> inTick{false}, release{false};
    auto a = std::make_unique<TestPlug>("A", log, true, [&] {
        inTick = true;
        while (!release) std::this_thread::yield();
    });
    while (!inTick) std::this_thread::yield();
    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        a.reset();
        destroyed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(destroyed.load());  // still inside A's tick on the timer thread
    release = true;
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
    for (const std::string& e : log.take()) EXPECT_EQ(e, "A.tick");  // never editor idle
    EXPECT_FALSE(instanceTimerRunning());
}

// The calling thread's kernel id, and whether a thread of that id still lives in this process.
// (Counting the process's threads would also count those a sanitizer's runtime starts lazily.)
long currentThreadId() {
    return static_cast<long>(::syscall(SYS_gettid));
}
bool threadAlive(long tid) {
    return tid > 0 && std::filesystem::exists("/proc/self/task/" + std::to_string(tid));
}

template <class Pred>
bool waitFor(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(InstanceTimerThread, ThreadLivesOnlyWhileItCarriesTheTimer) {
    testsupport::FakeHost host;
    Log log;
    setInstanceTimerLoop(nullptr, false);
    ASSERT_TRUE(shutdownInstanceTimer());
    std::atomic<int> ticks{0};
    std::atomic<long> timerThread{0};
    auto counting = [&] {
        timerThread = currentThreadId();
        ++ticks;
    };
    {
        TestPlug a("A", log, false, counting);
        TestPlug b("B", log, false, counting);
        EXPECT_TRUE(instanceTimerThreadRunning());
        EXPECT_TRUE(waitFor([&] { return ticks > 0; }));
    }
    // The last unregistration joined the thread: gone from the process, not merely idle.
    EXPECT_FALSE(instanceTimerThreadRunning());
    EXPECT_FALSE(instanceTimerRunning());
    EXPECT_TRUE(waitFor([&] { return !threadAlive(timerThread); }));

    // Registering again makes a new thread that ticks.
    auto c = std::make_unique<TestPlug>("C", log, false, counting);
    ticks = 0;
    EXPECT_TRUE(waitFor([&] { return ticks > 0; }));
    EXPECT_TRUE(instanceTimerThreadRunning());

    // Moving the timer to a loop, or stopping it, ends the thread too; moving back remakes it.
    platform::EventLoop loop;
    setInstanceTimerLoop(&loop, false);
    EXPECT_FALSE(instanceTimerThreadRunning());
    setInstanceTimerLoop(nullptr, false);
    EXPECT_TRUE(instanceTimerThreadRunning());
    ticks = 0;
    EXPECT_TRUE(waitFor([&] { return ticks > 0; }));
    stopInstanceTimer();
    EXPECT_FALSE(instanceTimerThreadRunning());
    startInstanceTimer();
    ticks = 0;
    EXPECT_TRUE(waitFor([&] { return ticks > 0; }));

    c.reset();
    EXPECT_FALSE(instanceTimerThreadRunning());
    EXPECT_TRUE(waitFor([&] { return !threadAlive(timerThread); }));
}

TEST(InstanceTimerThread, APassThatRemovesTheLastInstanceLeavesItsThreadForShutdownToJoin) {
    testsupport::FakeHost host;
    Log log;
    setInstanceTimerLoop(nullptr, false);
    ASSERT_TRUE(shutdownInstanceTimer());
    std::atomic<long> timerThread{0};
    std::atomic<bool> removed{false};
    std::atomic<int> shutdownFromPass{-1};
    std::atomic<PlugBase*> self{nullptr};  // set once constructed; the timer may tick before
    auto onTick = [&] {
        PlugBase* plug = self;
        if (!plug || removed) return;
        timerThread = currentThreadId();
        shutdownFromPass = shutdownInstanceTimer() ? 1 : 0;  // cannot wait for its own thread
        unregisterInstance(plug);                            // must not join its own thread
        removed = true;
    };
    auto a = std::make_unique<TestPlug>("A", log, false, onTick);
    self = a.get();
    ASSERT_TRUE(waitFor([&] { return removed.load(); }));
    EXPECT_EQ(shutdownFromPass, 0);
    EXPECT_EQ(instanceCount(), 0u);
    EXPECT_FALSE(instanceTimerRunning());
    EXPECT_TRUE(shutdownInstanceTimer());
    EXPECT_FALSE(instanceTimerThreadRunning());
    EXPECT_TRUE(waitFor([&] { return !threadAlive(timerThread); }));
    a.reset();

    // Loaded again after shutdown: ticks resume on a new thread.
    std::atomic<int> ticks{0};
    TestPlug b("B", log, false, [&] { ++ticks; });
    EXPECT_TRUE(waitFor([&] { return ticks > 0; }));
}

TEST(InstanceTimerThread, RegisterAndUnregisterFromManyThreadsEndsWithNoThread) {
    testsupport::FakeHost host;
    Log log;
    setInstanceTimerLoop(nullptr, false);
    ASSERT_TRUE(shutdownInstanceTimer());
    std::atomic<int> ticks{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 50; ++i) {
                TestPlug p("W" + std::to_string(w), log, false, [&] { ++ticks; });
                if (i % 10 == 0) {
                    // Stay registered long enough to be ticked now and then.
                    const int seen = ticks;
                    waitFor([&] { return ticks > seen; });
                }
            }
        });
    }
    for (std::thread& t : workers) t.join();
    EXPECT_GT(ticks.load(), 0);
    EXPECT_EQ(instanceCount(), 0u);
    EXPECT_FALSE(instanceTimerThreadRunning());
    EXPECT_TRUE(shutdownInstanceTimer());
}

}  // namespace
