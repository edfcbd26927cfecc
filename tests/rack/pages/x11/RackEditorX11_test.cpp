// The rack editor in a real X11 window, drawn by the kit and through OpenGL: every main page,
// the performance and insert-effect sub-pages, the part, layer and insert-effect sections, both
// bank/program dump pages, the setup page, the keyboard shown and hidden and the dump overlay, as
// pictures in the build's screenshots folder. No two pictures are the same and none is the empty
// window.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "EditorInX11.h"
#include "LayoutViews.h"
#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "device/InsertFX.h"
#include "rack/RackParamIds.h"
#include "support/XTestSupport.h"

namespace pagestest {
namespace {

using namespace tobrace;

using RackEditorX11 = EditorInX11<RackEditorTest>;

TEST_P(RackEditorX11, EveryPageInARealWindow) {
    if (const std::string why = xtest::skipReason(false); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(openInWindow("rack editor host", "tobrace"));

    // The three main pages; the performance page's three sub-pages and the insert effect's.
    shoot("performance");
    for (const auto& [page, what] :
         std::map<int, const char*>{{1, "partedit"}, {2, "perfeditkit"}}) {
        command(kGUIPerfPage, float(page));
        shoot(std::string("performance-") + what);
    }
    // The part-edit section of the third part with its filter envelope and decay row.
    command(kGUIPerfPage, 1.0f);
    showPages(kGUISelectedPart, 2);
    showPages(kPartEnvPage, 1);
    showPages(kPartEnvParamPage, 2);
    shoot("partedit-part3-filter");
    showPages(kGUISelectedPart, 0);
    showPages(kPartEnvPage, 0);
    showPages(kPartEnvParamPage, 0);
    command(kGUIPerfPage, 0.0f);
    for (const auto& [page, what] : std::map<int, const char*>{{1, "chorus"}, {2, "reverb"}}) {
        command(kGUIFXParamsPage, float(page));
        shoot(std::string("fx-") + what);
    }
    command(kGUIFXParamsPage, 0.0f);
    // Both bank/program dump pages.
    plug->setParameterAutomated(kPerfDumpUseBankProg, 1.0f);
    plug->setParameterAutomated(kDrumKitDumpUseBankProg, 1.0f);
    shoot("usebankprog");
    plug->setParameterAutomated(kPerfDumpUseBankProg, 0.0f);
    plug->setParameterAutomated(kDrumKitDumpUseBankProg, 0.0f);
    command(kGUIMode, 1.0f);
    shoot("sound");
    // The sound's layer and insert sections: the second layer's envelope modulation and second
    // envelope, and an insert algorithm with buttons, menus and value rows.
    const std::int32_t algorithm = mixedInsertAlgorithm();
    ASSERT_GE(algorithm, 0);
    plug->setParameterAutomated(kSFXInsertFXAlgo,
                                plug->plainToNormalized(kSFXInsertFXAlgo, float(algorithm)));
    ASSERT_TRUE(settle());
    showPages(kSFXInsertFXAlgo, algorithm + 1);  // the sound's page a + 1 shows algorithm a
    showPages(kGUISelectedLayer, 1);
    showPages(kLayerModPage, 4);
    showPages(kLayerEnvPage, 1);
    showPages(kLayerEnvParamPage, 2);
    shoot("sound-sections");
    showPages(kGUISelectedLayer, 0);
    showPages(kLayerModPage, 0);
    showPages(kLayerEnvPage, 0);
    showPages(kLayerEnvParamPage, 0);
    command(kGUIMode, 2.0f);
    shoot("system");
    command(kGUIMode, 0.0f);

    // The dump overlay over the pages.
    editor->setParameter(kDumpInProgress, 1.0f);
    shoot("dumpoverlay");
    editor->setParameter(kDumpInProgress, 0.0f);

    // The setup page.
    command(kGUISetup, 1.0f);
    shoot("setup");
    command(kGUISetup, 0.0f);

    // The keyboard hidden: the window loses its strip.
    preferences().setString("Show Keyboard", "Off");
    PlugEdTestAccess::requestRelayout(*editor);
    shoot("keyboardhidden");

    closeAndComparePictures();
}

INSTANTIATE_TEST_SUITE_P(DrawingPaths, RackEditorX11, drawingPaths(), drawingPathName);

}  // namespace
}  // namespace pagestest
