// The rack editor in a top-level window on Windows, drawn by the kit and through OpenGL: its main
// pages, the sound and system modes, the dump overlay and the setup page as pictures in the
// build's screenshots folder ("win-tobrace-..."), each different from the others.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EditorInWin32.h"
#include "RackEditorFixture.h"
#include "kit/gui/CControl.h"
#include "platform/FrameWait.h"
#include "rack/RackParamIds.h"

namespace pagestest {
namespace {

using namespace tobrace;

using RackEditorWin32 = EditorInWin32<RackEditorTest>;

TEST_P(RackEditorWin32, ItsPagesInATopLevelWindow) {
    if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(openInWindow("Tobrace", "tobrace"));
    if (IsSkipped()) return;

    shoot("performance");
    command(kGUIPerfPage, 1.0f);
    shoot("performance-partedit");
    command(kGUIPerfPage, 0.0f);
    command(kGUIMode, 1.0f);
    shoot("sound");
    command(kGUIMode, 2.0f);
    shoot("system");
    command(kGUIMode, 0.0f);
    editor->setParameter(kDumpInProgress, 1.0f);
    shoot("dumpoverlay");
    editor->setParameter(kDumpInProgress, 0.0f);
    command(kGUISetup, 1.0f);
    shoot("setup");
    command(kGUISetup, 0.0f);
    editor->close();
    window = nullptr;
}

// As a plug-in's editor: a child of the host's window, which takes its clicks.
TEST_P(RackEditorWin32, InAHostsWindowAClickOnATabShowsItsPage) {
    if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(openInHostWindow("tobrace-inhost"));
    if (IsSkipped()) return;
    shoot("performance");
    // The SOUND tab at the top (frame coordinates 487,16).
    POINT at{487, 16};
    ClientToScreen(window, &at);
    ASSERT_TRUE(
        wintest::xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"}));
    ASSERT_TRUE(pumpUntil([&] {
        // The OpenGL frame's render thread lays the pages out under the frame's lock.
        std::lock_guard guard(editor->getFrame()->getViewLock());
        CControl* mode = firstControl(kGUIMode);
        return mode != nullptr && mode->getValue() == 1.0f;
    })) << "the click on the SOUND tab did not reach the editor";
    shoot("sound");
    editor->close();
    window = nullptr;
}

// At 144 DPI (Wine's LogPixels; this test runs in a prefix of its own set so, and skips
// elsewhere) a per-monitor-aware process's OpenGL editor takes the monitor's scale: the render
// thread reads 1.5 from its window, the frame hands it to the editor, and the window grows to
// one and a half times the layout's size.
TEST_P(RackEditorWin32, At144DpiTheOpenGLEditorTakesThePerMonitorScale) {
    if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    if (!GetParam().openGL) GTEST_SKIP() << "the OpenGL path's scale";
    // What a DPI-aware host does before it makes its windows (the process has none yet).
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const auto setContext = reinterpret_cast<SetContext>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    ASSERT_NE(setContext, nullptr) << "no SetProcessDpiAwarenessContext";
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, else (Wine 8 refuses it) the shell's
    // per-monitor awareness.
    using SetAwareness = HRESULT(WINAPI*)(int);
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    const auto setAwareness = reinterpret_cast<SetAwareness>(reinterpret_cast<void*>(
        shcore ? GetProcAddress(shcore, "SetProcessDpiAwareness") : nullptr));
    const bool aware = setContext(reinterpret_cast<HANDLE>(LONG_PTR(-4))) ||
                       (setAwareness && SUCCEEDED(setAwareness(2)));
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (dpi != 144)
        GTEST_SKIP() << "the screen has " << dpi
                     << " DPI; this test runs at 144 (wine.pages_win32_tests.dpi144)";
    if (!aware) GTEST_SKIP() << "the process could not be made per-monitor DPI aware here";

    ASSERT_NO_FATAL_FAILURE(openInWindow("Tobrace", "tobrace-144dpi"));
    if (IsSkipped()) return;
    auto* frame = dynamic_cast<OGLFrame*>(editor->getFrame());
    ASSERT_NE(frame, nullptr);
    const auto clientIs = [&](LONG w, LONG h) {
        RECT r{};
        GetClientRect(window, &r);
        return r.right == w && r.bottom == h;
    };
    EXPECT_TRUE(pumpUntil([&] { return clientIs(1776, 1242); })) << [&] {
        RECT r{};
        GetClientRect(window, &r);
        return std::to_string(r.right) + " x " + std::to_string(r.bottom);
    }();
    EXPECT_FLOAT_EQ(frame->getRenderView()->contentScale.load(), 1.5f);
    EXPECT_FLOAT_EQ(frame->getRenderView()->baseScale.load(), 1.0f);
    EXPECT_FLOAT_EQ(frame->getFrameContentScale(), 1.5f);
    EXPECT_FLOAT_EQ(editor->getZoom(), 1.5f);
    shoot("performance");
    if (!pictures.empty()) {
        EXPECT_EQ(pictures.back().width, 1776);
    }
    editor->close();
    window = nullptr;
}

// Count, median, 10th and 90th percentiles of intervals in milliseconds, on standard output.
void printIntervals(const char* what, std::vector<double> intervals) {
    if (intervals.empty()) return;
    std::sort(intervals.begin(), intervals.end());
    const auto share = [&](double s) {
        return intervals[std::size_t(s * double(intervals.size() - 1))];
    };
    std::printf("%s: %zu, median %.2f ms, 10%% %.2f ms, 90%% %.2f ms\n", what, intervals.size(),
                share(0.5), share(0.1), share(0.9));
}

// A measurement, not a test: run by hand with --gtest_also_run_disabled_tests
// --gtest_filter=*FramePacing*. Part 1's volume cell of the part mixer is dragged with the real
// pointer in many small steps (from another thread, while this one pumps), and the intervals
// between the OpenGL path's buffer swaps meanwhile are printed: count, median, 10th and 90th
// percentiles, in milliseconds; then the render loop's wait on its own, before and after the
// frame timer.
TEST_P(RackEditorWin32, DISABLED_FramePacingOfAValueDrag) {
    if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    if (!GetParam().openGL) GTEST_SKIP() << "the OpenGL path's frames";
    ASSERT_NO_FATAL_FAILURE(openInWindow("Tobrace", "tobrace-pacing"));
    if (IsSkipped()) return;
    command(kGUIMode, 0.0f);
    command(kGUIPerfPage, 0.0f);
    ASSERT_TRUE(settle());
    POINT at{};
    {
        std::lock_guard guard(editor->getFrame()->getViewLock());
        CControl* cell = firstControl(kPart1Vol);
        ASSERT_NE(cell, nullptr);
        const CRect& r = cell->getViewSize();
        CPoint middle(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
        cell->localToFrame(middle);
        at = {LONG(middle.x), LONG(middle.y)};
    }
    ClientToScreen(window, &at);

    using Clock = std::chrono::steady_clock;
    std::mutex lock;
    std::vector<Clock::time_point> swaps;
    std::atomic<bool> recording{false};
    OpenGLView::setBeforeSwapHook([&](OpenGLView&) {
        if (!recording.load()) return;
        std::lock_guard guard(lock);
        swaps.push_back(Clock::now());
    });
    // Three seconds of steps of one pixel every 5 ms, up and back down (the cell's value follows
    // the pointer's height).
    std::vector<std::string> drag{"mousemove", std::to_string(at.x), std::to_string(at.y),
                                  "mousedown", "1"};
    for (int i = 0; i < 600; ++i) {
        drag.insert(drag.end(),
                    {"mousemove_relative", "--", "0", i < 300 ? "-1" : "1", "sleep", "0.005"});
    }
    drag.insert(drag.end(), {"mouseup", "1"});
    std::atomic<bool> done{false};
    recording = true;
    std::thread driver([&] {
        wintest::xdotool(drag);
        done = true;
    });
    pumpUntil([&] { return done.load(); });
    driver.join();
    recording = false;
    OpenGLView::setBeforeSwapHook({});

    std::vector<double> intervals;
    {
        std::lock_guard guard(lock);
        for (std::size_t i = 1; i < swaps.size(); ++i)
            intervals.push_back(
                std::chrono::duration<double, std::milli>(swaps[i] - swaps[i - 1]).count());
    }
    EXPECT_GT(intervals.size(), 10u) << "too few frames during the drag";
    printIntervals("frame intervals of the drag", intervals);

    // The render loop's wait alone, 120 periods of 16 ms from each period's start: through the
    // runtime's sleep (the render thread's wait before the frame timer) and through the frame
    // timer.
    std::vector<double> runtime, timer;
    platform::FrameWait wait;
    for (auto* list : {&runtime, &timer}) {
        Clock::time_point last = Clock::now();
        for (int i = 0; i < 120; ++i) {
            if (list == &runtime)
                std::this_thread::sleep_until(last + OpenGLView::kFramePeriod);
            else
                wait.wait(last + OpenGLView::kFramePeriod - Clock::now());
            const Clock::time_point now = Clock::now();
            list->push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
    }
    printIntervals("16 ms waits of the runtime's sleep_until", runtime);
    std::printf("the frame timer is %sa high-resolution one\n",
                wait.highResolution() ? "" : "not ");
    printIntervals("16 ms waits of the frame timer", timer);
    editor->close();
    window = nullptr;
}

INSTANTIATE_TEST_SUITE_P(DrawingPaths, RackEditorWin32, windowsDrawingPaths(),
                         windowsDrawingPathName);

}  // namespace
}  // namespace pagestest
