/*
 * Tests an event loop that runs timers and descriptor callbacks inside runOnce, a timer service
 * with a thread of its own, and the replaceable message box host. The event loop tests move a fake
 * clock by hand, so a timer comes due only through advance, and the next runOnce calls it. The
 * TimerThread tests run in real time and wait on a promise for the first callback.
 */
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace {

class EventLoopTest : public ::testing::Test {
protected:
    platform::TestClock clock{1000};
    void SetUp() override { platform::setClockForTesting(&clock); }
    // The loops are locals of the test bodies, so they are gone before their clock is taken away.
    void TearDown() override { platform::setClockForTesting(nullptr); }
};

TEST_F(EventLoopTest, TimersFireOncePerDuePeriodInOrderOfTheirIds) {
    platform::EventLoop loop;
    std::vector<std::string> calls;
    loop.addTimer(10, [&] { calls.push_back("a"); });
    loop.addTimer(10, [&] { calls.push_back("b"); });
    loop.runOnce(0);
    EXPECT_TRUE(calls.empty());
    clock.advance(10);
    loop.runOnce(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    clock.advance(35);  // three periods late: one call each, not three
    loop.runOnce(0);
    // Two calls from the first round and one more from each timer; making up all three periods
    // would give eight.
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(EventLoopTest, ATimerRemovedByAnotherCallbackIsNotCalled) {
    platform::EventLoop loop;
    int second = 0;
    platform::RunLoop::TimerId victim = 0;
    // Captured by reference, because victim gets its id only from the next addTimer. Both timers
    // come due together and this one runs first, so the removal must count within the same round.
    loop.addTimer(10, [&] { loop.removeTimer(victim); });
    victim = loop.addTimer(10, [&] { ++second; });
    clock.advance(10);
    loop.runOnce(0);
    // The first timer fires again and removes an id that is already gone, which must do no harm.
    clock.advance(10);
    loop.runOnce(0);
    EXPECT_EQ(second, 0);
}

TEST_F(EventLoopTest, WatchedDescriptorsAndQuit) {
    platform::EventLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string got;
    loop.watchFd(fds[0], [&] {
        char c;
        if (::read(fds[0], &c, 1) == 1) got += c;
    });
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_TRUE(loop.runOnce(1000));
    EXPECT_EQ(got, "x");
    loop.unwatchFd(fds[0]);
    // This byte stays unread, so the descriptor is readable and only the missing watch keeps the
    // callback from running.
    ASSERT_EQ(::write(fds[1], "y", 1), 1);
    loop.runOnce(0);
    EXPECT_EQ(got, "x");
    std::thread other([&] { loop.quit(); });
    // The join puts the quit before the wait, so the loop must remember the request and not just
    // be woken by it.
    other.join();
    EXPECT_FALSE(loop.runOnce(-1));  // quit wakes a loop that would wait for ever
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(TimerThread, RunsCallbacksOnItsOwnThreadAndNeverAfterRemoval) {
    platform::TimerThread thread;
    std::atomic<int> calls{0};
    std::promise<std::thread::id> where;
    std::atomic<bool> told{false};
    const auto id = thread.addTimer(1, [&] {
        // A second set_value on the same promise would throw, so only the first call reports its
        // thread.
        if (!told.exchange(true)) where.set_value(std::this_thread::get_id());
        ++calls;
    });
    const std::thread::id timerThreadId = where.get_future().get();
    EXPECT_NE(timerThreadId, std::this_thread::get_id());
    thread.removeTimer(id);
    // A callback still running after removeTimer returned could raise the count past this value,
    // so removeTimer has to wait for it.
    const int after = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), after);
}

TEST(TimerThread, ACallbackMayRemoveItsOwnTimer) {
    platform::TimerThread thread;
    std::promise<void> done;
    platform::RunLoop::TimerId id = 0;
    std::atomic<int> calls{0};
    std::mutex idLock;
    {
        // The timer may fire before addTimer has returned; the lock holds the callback back until
        // id is assigned.
        std::lock_guard g(idLock);
        id = thread.addTimer(1, [&] {
            std::lock_guard g2(idLock);
            if (calls++ == 0) {
                // Called from inside the callback, so removeTimer must not wait here for that
                // callback to end, or it would wait for itself.
                thread.removeTimer(id);
                done.set_value();
            }
        });
    }
    done.get_future().get();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(calls.load(), 1);
}

TEST(MessageBox, ScriptedHostRecordsAndStderrIsTheDefault) {
    platform::ScriptedMessageBox boxes;
    platform::setMessageBoxHost(&boxes);
    platform::messageBoxHost().showWarning("Tobrace", "Error: one");
    platform::setMessageBoxHost(nullptr);
    EXPECT_NE(dynamic_cast<platform::StderrMessageBox*>(&platform::messageBoxHost()), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Error: one");
}

}  // namespace
