// The keyboard editor in a real X11 window, drawn by the kit and through OpenGL: the Drum Kit,
// Sound and System pages, the insert-effect and layer sections and the setup page, as pictures in
// the build's screenshots folder. No two pictures are the same and none is the empty window; every
// product element of a page is drawn where it stands while its page shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "LayoutViews.h"
#include "PageEditorAccess.h"
#include "core/GlobalPreferences.h"
#include "editor/OGLFrame.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "widgets/Keyboard.h"
#include "widgets/base/CTagUpdate.h"
#include "widgets/nToolTips.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace pagestest {
namespace {

using namespace parlune;

constexpr int kHostX = 20;
constexpr int kHostY = 20;
constexpr int kWidth = 1184;
constexpr int kHeight = 828 + 112;  // with the keyboard strip

struct DrawingPath {
    const char* name;
    bool openGL;
};

// The visible views of the frame that pass `wanted`, with their rectangles in frame coordinates.
void collectViews(CViewContainer* container, const std::function<bool(CView*)>& wanted,
                  std::vector<std::pair<CView*, CRect>>& found) {
    for (int i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        if (!view->isVisible()) continue;
        if (wanted(view)) {
            const CRect size = view->getViewSize();
            CPoint corner(size.left, size.top);
            view->localToFrame(corner);
            found.emplace_back(view, CRect(corner.x, corner.y, corner.x + size.getWidth(),
                                           corner.y + size.getHeight()));
        }
        if (auto* inner = dynamic_cast<CViewContainer*>(view)) collectViews(inner, wanted, found);
    }
}

// How many colours the picture holds inside `area` (frame coordinates).
std::size_t coloursIn(const CDIB& picture, const CRect& area) {
    std::set<std::uint32_t> colours;
    for (int y = int(area.top); y < int(area.bottom); y += 2)
        for (int x = int(area.left); x < int(area.right); x += 2)
            if (x >= 0 && y >= 0 && x < picture.getWidth() && y < picture.getHeight())
                colours.insert(picture.getPixel(x, y));
    return colours.size();
}

class KeyboardEditorX11 : public KeyboardEditorTest,
                          public ::testing::WithParamInterface<DrawingPath> {
protected:
    void beforeEditor() override {
        GlobalPreferences::writeRegistryStringAt(QorEd::kOpenGLKey, QorEd::kOpenGLValue,
                                                 GetParam().openGL ? "false" : "true");
    }
};

TEST_P(KeyboardEditorX11, EveryPageInARealWindow) {
    if (const std::string why = xtest::skipReason(false); !why.empty()) GTEST_SKIP() << why;
    platform::setConnectionFactory(nullptr);
    xtest::HostWindow opened =
        xtest::openHostWindow({kHostX, kHostY, kWidth, kHeight}, "keyboard editor host");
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
        return pumpUntil(
            [&] { return !PageEditorTestAccess::layoutDirty(*editor) && ++cycles > 12; });
    };
    ASSERT_TRUE(xtest::writeScreenPng(display, area, folder + "/parlune-empty.png"));

    ASSERT_TRUE(editor->open(&parent));
    ASSERT_NE(editor->getFrame(), nullptr);
    EXPECT_EQ(dynamic_cast<OGLFrame*>(editor->getFrame()) != nullptr, GetParam().openGL);
    ASSERT_TRUE(settle());

    const auto command = [&](std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        editor->valueChanged(&update);
    };
    // Each page's product elements, told apart by class (and by tag where two share one).
    const std::map<std::string, std::function<bool(CView*)>> elements = {
        {"drumkit",
         [](CView* v) { return dynamic_cast<DrumKitTable*>(v) || dynamic_cast<Keyboard*>(v); }},
        {"sound",
         [](CView* v) {
             return (dynamic_cast<TobraceTable*>(v) && !dynamic_cast<DrumKitTable*>(v)) ||
                    dynamic_cast<Keyboard*>(v);
         }},
        {"system",
         [](CView* v) {
             return dynamic_cast<PatchTable*>(v) || dynamic_cast<nToolTips*>(v) ||
                    dynamic_cast<Keyboard*>(v);
         }},
    };
    std::vector<std::string> written;
    const auto shoot = [&](const std::string& what) {
        ASSERT_TRUE(settle()) << what;
        const std::string path = folder + "/parlune-" + GetParam().name + "-" + what + ".png";
        const std::unique_ptr<CDIB> screen = xtest::screenPicture(display, area);
        ASSERT_NE(screen, nullptr) << what;
        ASSERT_TRUE(xtest::writeScreenPng(display, area, path)) << path;
        written.push_back(path);
        const auto kinds = elements.find(what);
        if (kinds == elements.end()) return;
        std::vector<std::pair<CView*, CRect>> found;
        collectViews(editor->getFrame(), kinds->second, found);
        EXPECT_FALSE(found.empty()) << what;
        for (const auto& [view, rect] : found) {
            // A drawn element shows its background, text and lines: several colours.
            EXPECT_GT(coloursIn(*screen, rect), 2u)
                << what << ": " << typeid(*view).name() << " at " << rect.left << "," << rect.top;
        }
    };

    const auto showPages = [&](std::int32_t tag, int number) {
        showPagesIn(editor->getFrame(), tag, number);
    };
    // An insert algorithm with buttons, menus and value rows on the kit's and the sound's insert
    // sections (page a + 1 shows algorithm a).
    const std::int32_t algorithm = mixedInsertAlgorithm();
    ASSERT_GE(algorithm, 0);
    const auto chooseAlgorithm = [&](std::int32_t tag, std::int32_t chosen) {
        plug->setParameterAutomated(tag, plug->plainToNormalized(tag, float(chosen)));
        ASSERT_TRUE(settle());
        showPages(tag, chosen + 1);
    };

    shoot("drumkit");
    chooseAlgorithm(kKFXInsertFXAlgo, algorithm);
    shoot("drumkit-insert");
    chooseAlgorithm(kKFXInsertFXAlgo, -1);
    command(kGUISound, 1.0f);
    shoot("sound");
    // The layer section: the second layer's envelope modulation and second envelope.
    chooseAlgorithm(kSFXInsertFXAlgo, 0);
    showPages(kGUISelectedLayer, 1);
    showPages(kLayerModPage, 4);
    showPages(kLayerEnvPage, 1);
    showPages(kLayerEnvParamPage, 2);
    shoot("sound-sections");
    chooseAlgorithm(kSFXInsertFXAlgo, -1);
    for (std::int32_t tag : {kGUISelectedLayer, kLayerModPage, kLayerEnvPage, kLayerEnvParamPage})
        showPages(tag, 0);
    command(kGUISystem, 1.0f);
    shoot("system");
    command(kGUIDrumKit, 1.0f);
    command(kGUISetup, 1.0f);
    shoot("setup");
    command(kGUISetup, 0.0f);

    editor->close();
    XCloseDisplay(display);

    // No two pictures are the same, and none is the empty window.
    xtest::expectDistinctPictures(folder + "/parlune-empty.png", written);
    failure.writeIfFailed();
}

INSTANTIATE_TEST_SUITE_P(DrawingPaths, KeyboardEditorX11,
                         ::testing::Values(DrawingPath{"software", false},
                                           DrawingPath{"opengl", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pagestest
