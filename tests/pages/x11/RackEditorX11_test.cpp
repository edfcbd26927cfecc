// The rack editor in a real X11 window, drawn by the kit and through OpenGL: every main page,
// the performance and insert-effect sub-pages, the part, layer and insert-effect sections, both
// bank/program dump pages, the setup page, the keyboard shown and hidden and the dump overlay, as
// pictures in the build's screenshots folder. No two pictures are the same and none is the empty
// window.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "LayoutViews.h"
#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "core/GlobalPreferences.h"
#include "device/InsertFX.h"
#include "device/RackParamIds.h"
#include "editor/OGLFrame.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/base/CTagUpdate.h"
#include "widgets/nPage.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace pagestest {
namespace {

using namespace tobrace;

constexpr int kHostX = 20;
constexpr int kHostY = 20;
constexpr int kWidth = 1184;
constexpr int kHeight = 828 + 112;  // with the keyboard strip

struct DrawingPath {
    const char* name;
    bool openGL;
};

class RackEditorX11 : public RackEditorTest, public ::testing::WithParamInterface<DrawingPath> {
protected:
    void beforeEditor() override {
        GlobalPreferences::writeRegistryStringAt(QorEd::kOpenGLKey, QorEd::kOpenGLValue,
                                                 GetParam().openGL ? "false" : "true");
    }
};

TEST_P(RackEditorX11, EveryPageInARealWindow) {
    if (const std::string why = xtest::skipReason(false); !why.empty()) GTEST_SKIP() << why;
    platform::setConnectionFactory(nullptr);
    xtest::HostWindow opened =
        xtest::openHostWindow({kHostX, kHostY, kWidth, kHeight}, "rack editor host");
    ASSERT_NE(opened.window, nullptr);
    auto& host = opened.connection;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    xtest::FailurePicture failure(opened.window->id());

    const std::string folder = QV_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    const xtest::ScreenRect area{kHostX, kHostY, kWidth, kHeight};

    platform::EventLoop loop;
    platform::WindowParent parent;
    parent.window = opened.window->id();
    parent.loop = &loop;

    // The GUI thread: the frame's connection, the host's, and the editor's idle cycle.
    const auto pumpUntil = [&](const std::function<bool()>& done) {
        return xtest::waitUntil(done, [&] {
            loop.runOnce(20);
            host->dispatch();
            idleCycle();
        });
    };
    const auto settle = [&] {
        // A few frame periods after the last change, so both drawing paths have shown it.
        int cycles = 0;
        return pumpUntil([&] { return !PlugEdTestAccess::layoutDirty(*editor) && ++cycles > 12; });
    };
    ASSERT_TRUE(xtest::writeScreenPng(display, area, folder + "/tobrace-empty.png"));

    ASSERT_TRUE(editor->open(&parent));
    ASSERT_NE(editor->getFrame(), nullptr);
    EXPECT_EQ(dynamic_cast<OGLFrame*>(editor->getFrame()) != nullptr, GetParam().openGL);
    ASSERT_TRUE(settle());

    const auto showPages = [&](std::int32_t tag, int number) {
        showPagesIn(editor->getFrame(), tag, number);
    };
    const auto command = [&](std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        editor->valueChanged(&update);
    };
    std::vector<std::string> written;
    const auto shoot = [&](const std::string& what) {
        ASSERT_TRUE(settle()) << what;
        const std::string path = folder + "/tobrace-" + GetParam().name + "-" + what + ".png";
        ASSERT_TRUE(xtest::writeScreenPng(display, area, path)) << path;
        written.push_back(path);
    };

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

    editor->close();
    XCloseDisplay(display);

    // No two pictures are the same, and none is the empty window.
    xtest::expectDistinctPictures(folder + "/tobrace-empty.png", written);
    failure.writeIfFailed();
}

INSTANTIATE_TEST_SUITE_P(DrawingPaths, RackEditorX11,
                         ::testing::Values(DrawingPath{"software", false},
                                           DrawingPath{"opengl", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pagestest
