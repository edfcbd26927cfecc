// The keyboard editor in a real X11 window, drawn by the kit and through OpenGL: the Drum Kit,
// Sound and System pages, the insert-effect and layer sections and the setup page, as pictures in
// the build's screenshots folder. No two pictures are the same and none is the empty window; every
// product element of a page is drawn where it stands while its page shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "EditorInX11.h"
#include "KeyboardEditorFixture.h"
#include "LayoutViews.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "support/XTestSupport.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "widgets/Keyboard.h"
#include "widgets/nToolTips.h"

namespace pagestest {
namespace {

using namespace parlune;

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

using KeyboardEditorX11 = EditorInX11<KeyboardEditorTest>;

TEST_P(KeyboardEditorX11, EveryPageInARealWindow) {
    if (const std::string why = xtest::skipReason(false); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(openInWindow("keyboard editor host", "parlune"));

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
    // Pictures the screen as `what`; on a page with product elements, each is drawn.
    const auto shootPage = [&](const std::string& what) {
        shoot(what, [&](const CDIB& screen) {
            const auto kinds = elements.find(what);
            if (kinds == elements.end()) return;
            std::vector<std::pair<CView*, CRect>> found;
            collectViews(editor->getFrame(), kinds->second, found);
            EXPECT_FALSE(found.empty()) << what;
            for (const auto& [view, rect] : found) {
                // A drawn element shows its background, text and lines: several colours.
                EXPECT_GT(coloursIn(screen, rect), 2u) << what << ": " << typeid(*view).name()
                                                        << " at " << rect.left << "," << rect.top;
            }
        });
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

    shootPage("drumkit");
    chooseAlgorithm(kKFXInsertFXAlgo, algorithm);
    shootPage("drumkit-insert");
    chooseAlgorithm(kKFXInsertFXAlgo, -1);
    command(kGUISound, 1.0f);
    shootPage("sound");
    // The layer section: the second layer's envelope modulation and second envelope.
    chooseAlgorithm(kSFXInsertFXAlgo, 0);
    showPages(kGUISelectedLayer, 1);
    showPages(kLayerModPage, 4);
    showPages(kLayerEnvPage, 1);
    showPages(kLayerEnvParamPage, 2);
    shootPage("sound-sections");
    chooseAlgorithm(kSFXInsertFXAlgo, -1);
    for (std::int32_t tag : {kGUISelectedLayer, kLayerModPage, kLayerEnvPage, kLayerEnvParamPage})
        showPages(tag, 0);
    command(kGUISystem, 1.0f);
    shootPage("system");
    command(kGUIDrumKit, 1.0f);
    command(kGUISetup, 1.0f);
    shootPage("setup");
    command(kGUISetup, 0.0f);

    closeAndComparePictures();
}

INSTANTIATE_TEST_SUITE_P(DrawingPaths, KeyboardEditorX11, drawingPaths(), drawingPathName);

}  // namespace
}  // namespace pagestest
