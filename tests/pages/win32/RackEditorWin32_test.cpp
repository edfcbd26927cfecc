// The rack editor in a top-level window on Windows, drawn by the kit and through OpenGL: its main
// pages, the sound and system modes, the dump overlay and the setup page as pictures in the
// build's screenshots folder ("win-tobrace-..."), each different from the others.

#include <gtest/gtest.h>

#include "EditorInWin32.h"
#include "RackEditorFixture.h"
#include "device/RackParamIds.h"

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

INSTANTIATE_TEST_SUITE_P(DrawingPaths, RackEditorWin32, windowsDrawingPaths(),
                         windowsDrawingPathName);

}  // namespace
}  // namespace pagestest
