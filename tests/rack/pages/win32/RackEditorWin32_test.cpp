// The rack editor in a top-level window on Windows, drawn by the kit and through OpenGL: its main
// pages, the sound and system modes, the dump overlay and the setup page as pictures in the
// build's screenshots folder ("win-tobrace-..."), each different from the others.

#include <gtest/gtest.h>

#include <mutex>

#include "EditorInWin32.h"
#include "RackEditorFixture.h"
#include "kit/gui/CControl.h"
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

INSTANTIATE_TEST_SUITE_P(DrawingPaths, RackEditorWin32, windowsDrawingPaths(),
                         windowsDrawingPathName);

}  // namespace
}  // namespace pagestest
