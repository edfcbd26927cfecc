// The keyboard editor in a top-level window on Windows, drawn by the kit and through OpenGL: the
// drum kit, sound, system and setup pages as pictures in the build's screenshots folder
// ("win-parlune-..."), each different from the others.

#include <gtest/gtest.h>

#include "EditorInWin32.h"
#include "KeyboardEditorFixture.h"

namespace pagestest {
namespace {

using namespace parlune;

using KeyboardEditorWin32 = EditorInWin32<KeyboardEditorTest>;

TEST_P(KeyboardEditorWin32, ItsPagesInATopLevelWindow) {
    if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(openInWindow("Parlune", "parlune"));
    if (IsSkipped()) return;

    shoot("drumkit");
    command(kGUISound, 1.0f);
    shoot("sound");
    command(kGUISystem, 1.0f);
    shoot("system");
    command(kGUIDrumKit, 1.0f);
    command(kGUISetup, 1.0f);
    shoot("setup");
    command(kGUISetup, 0.0f);
    editor->close();
    window = nullptr;
}

INSTANTIATE_TEST_SUITE_P(DrawingPaths, KeyboardEditorWin32, windowsDrawingPaths(),
                         windowsDrawingPathName);

}  // namespace
}  // namespace pagestest
