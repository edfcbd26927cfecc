// The Windows loop: window timers on the loop's thread, handles, other windows of the thread.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/WakeEvent.h"

namespace {

using Clock = std::chrono::steady_clock;
// The deadline only bounds a failing test: runUntil returns as soon as its condition holds, so a
// passing one does not wait the 20 seconds out.
constexpr auto kDeadline = std::chrono::seconds(20);

// Runs the loop until done() holds or the deadline passes; answers done().
template <class Done>
bool runUntil(platform::EventLoop& loop, Done done) {
    const auto end = Clock::now() + kDeadline;
    while (!done() && Clock::now() < end) loop.runOnce(50);
    // Asked once more after the loop, so a condition met by the last runOnce counts even when the
    // deadline passed during it.
    return done();
}

TEST(Win32EventLoop, TimersFireOnTheLoopsThreadUntilRemoved) {
    platform::EventLoop loop;
    const DWORD self = ::GetCurrentThreadId();
    // Atomic, because the failure this test looks for is a callback on another thread, which would
    // write these while the test reads them.
    std::atomic<int> calls{0};
    std::atomic<bool> elsewhere{false};
    const auto id = loop.addTimer(5, [&] {
        if (::GetCurrentThreadId() != self) elsewhere = true;
        ++calls;
    });
    // Three calls rather than one show that the timer repeats.
    ASSERT_TRUE(runUntil(loop, [&] { return calls >= 3; }));
    loop.removeTimer(id);
    const int seen = calls;
    // Ticks queued before the removal are not delivered either.
    for (int i = 0; i < 5; ++i) loop.runOnce(20);
    EXPECT_EQ(calls, seen);
    EXPECT_FALSE(elsewhere);
}

TEST(Win32EventLoop, ATimerMayRemoveItselfAndAnotherOne) {
    platform::EventLoop loop;
    int first = 0;
    int second = 0;
    // Both ids are declared ahead of the callbacks, which capture them by reference. The first
    // callback is added before victim has its value, but reads it only when the loop runs, after
    // both assignments.
    platform::RunLoop::TimerId self = 0;
    platform::RunLoop::TimerId victim = 0;
    self = loop.addTimer(1, [&] {
        ++first;
        loop.removeTimer(self);
        loop.removeTimer(victim);
    });
    victim = loop.addTimer(200, [&] { ++second; });
    ASSERT_TRUE(runUntil(loop, [&] { return first > 0; }));
    // Six passes of 50 can add up to 300, beyond the 200 at which the second timer would have been
    // due, so a timer still set would show itself here.
    for (int i = 0; i < 6; ++i) loop.runOnce(50);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(Win32EventLoop, OtherThreadsAddAndRemoveTimersAndQuit) {
    platform::EventLoop loop;
    const DWORD self = ::GetCurrentThreadId();
    std::atomic<int> calls{0};
    std::atomic<DWORD> firedOn{0};
    std::atomic<platform::RunLoop::TimerId> id{0};
    // The thread has ended before the loop first runs. A Windows timer that belonged to the adding
    // thread would be gone with it, so calls can only come if the loop's own thread holds the
    // timer.
    std::thread([&] {
        id = loop.addTimer(5, [&] {
            firedOn = ::GetCurrentThreadId();
            ++calls;
        });
    }).join();
    ASSERT_TRUE(runUntil(loop, [&] { return calls > 0; }));
    EXPECT_EQ(firedOn, self);
    std::thread([&] { loop.removeTimer(id); }).join();
    loop.runOnce(0);  // takes the removal's message
    // Read only after the pass above: until the loop has taken the removal, a tick may still
    // count.
    const int seen = calls;
    for (int i = 0; i < 5; ++i) loop.runOnce(20);
    EXPECT_EQ(calls, seen);

    // quit() from another thread wakes a loop that waits without a deadline.
    std::thread quitter([&] {
        // The pause gives run() time to start waiting, so that quit() has to wake it and is not
        // merely found on entry.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loop.quit();
    });
    loop.run();
    quitter.join();
    // The end is remembered: runOnce still answers false after run() has returned.
    EXPECT_FALSE(loop.runOnce(0));
}

TEST(Win32EventLoop, AWatchedEventCallsItsCallbackUntilUnwatched) {
    platform::EventLoop loop;
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto reset
    ASSERT_NE(event, nullptr);
    const auto handle = reinterpret_cast<platform::WaitHandle>(event);
    // A plain int will do, since only SetEvent happens on the other thread; the callback is
    // expected inside runOnce, on this one.
    int calls = 0;
    ASSERT_TRUE(loop.watchFd(handle, [&] { ++calls; }));
    std::thread([&] { ::SetEvent(event); }).join();
    ASSERT_TRUE(runUntil(loop, [&] { return calls == 1; }));
    loop.runOnce(20);
    EXPECT_EQ(calls, 1);  // taken, not called again
    // Unwatched before the event is set again, so that signal must go unseen, and before the
    // handle is closed, so the loop is not left waiting on a closed handle.
    loop.unwatchFd(handle);
    ::SetEvent(event);
    loop.runOnce(20);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(loop.watchFd(platform::kNoWaitHandle, [] {}));
    ::CloseHandle(event);
}

// A window of the thread that is not the loop's: its messages and timers are dispatched too.
std::vector<UINT>* gReceived = nullptr;

LRESULT CALLBACK recordingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the two messages the test causes are kept; what Windows sends while making and
    // destroying the window is left out.
    if (gReceived && (message == WM_APP + 7 || message == WM_TIMER)) gReceived->push_back(message);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST(Win32EventLoop, OtherWindowsOfTheThreadKeepWorking) {
    std::vector<UINT> seen;
    gReceived = &seen;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &recordingWindow;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QorvaneLoopTestWindow";
    ASSERT_NE(::RegisterClassW(&wc), 0);
    // HWND_MESSAGE makes a message-only window: it is not shown, yet takes posted messages and
    // timers.
    HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    platform::EventLoop loop;
    ::PostMessageW(window, WM_APP + 7, 0, 0);
    ::SetTimer(window, 1, 5, nullptr);
    const auto has = [&](UINT message) {
        return std::find(seen.begin(), seen.end(), message) != seen.end();
    };
    EXPECT_TRUE(runUntil(loop, [&] { return has(WM_APP + 7) && has(WM_TIMER); }));
    ::KillTimer(window, 1);
    ::DestroyWindow(window);
    ::UnregisterClassW(wc.lpszClassName, wc.hInstance);
    gReceived = nullptr;
}

TEST(Win32EventLoop, WmQuitEndsTheLoop) {
    platform::EventLoop loop;
    ::PostQuitMessage(0);
    loop.run();
    // WM_QUIT leaves the thread's queue once it is read, so the loop itself must remember it to
    // answer false here.
    EXPECT_FALSE(loop.runOnce(0));
}

TEST(Win32WakeEvent, RaisedUntilTakenHoweverOftenRaised) {
    platform::WakeEvent wake;
    ASSERT_TRUE(wake.valid());
    const auto event = reinterpret_cast<HANDLE>(wake.handle());
    // A timeout of 0 only asks for the state. The cast is there because WAIT_TIMEOUT is a signed
    // constant and the function returns a DWORD.
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    std::thread([&] {
        wake.raise();
        wake.raise();
    }).join();
    EXPECT_EQ(::WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // stays up until taken
    // One take() clears both raises: they are not counted.
    wake.take();
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

}  // namespace
