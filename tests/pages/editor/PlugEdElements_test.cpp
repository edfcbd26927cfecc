// The rack's own layout elements (built through the editor's createControl) and the popup menus
// afterBuild adds to the frame.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "device/RackParamIds.h"
#include "editor/framework/Elements.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CViewContainer.h"
#include "tables/BankTable.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/Keyboard.h"
#include "widgets/base/iControl.h"
#include "widgets/nDarken.h"
#include "widgets/nToolTips.h"

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;

// Builds elements by name on a bare frame and checks what comes back. Each case goes through
// build(), which asks the editor for the view and hands it to the frame, and then through its own
// check, which inspects the view's class and settings and answers the pointer the editor recorded.
// That pointer must be the built view itself. The frame owns the views while the editor keeps
// plain pointers to some of them, so TearDown clears those pointers before the frame goes.
std::int32_t tagOf(CView* view) {
    if (auto* control = dynamic_cast<CControl*>(view)) return control->getTag();
    // iControl has a tag of its own outside the CControl cast, so both casts are tried; a view
    // that is neither answers -1.
    if (auto* control = dynamic_cast<iControl*>(view)) return control->getTag();
    return -1;
}

// The elements built one by one on a frame of the test's own, with no layout behind them.
class RackElementsTest : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        // The base SetUp has to run first, because the frame is given the editor. The height is
        // the 828 of the page plus the 112 of the keyboard strip.
        frame = std::make_unique<CFrame>(CRect(0, 0, 1184, 940), nullptr, editor);
    }
    void TearDown() override {
        // The frame owns what was built; the editor must not reach for it afterwards.
        Access::forgetViews(*editor);
        // The frame was constructed with the editor pointer, so it is destroyed before the base
        // TearDown runs.
        frame.reset();
        RackEditorTest::TearDown();
    }

    // Builds `name` through the editor and puts it in the frame (which then owns it).
    CView* build(const char* name, const CRect& rect, std::int32_t tag) {
        CView* view = editor->createControl(name, rect, editor, tag, frame.get(), CPoint(),
                                            CPoint(), nullptr);
        // A null view is passed on to the caller without touching the frame; the test of unknown
        // names relies on that.
        if (view) frame->addView(view);
        return view;
    }

    // Reset by hand in TearDown, since the order against the base class matters there.
    std::unique_ptr<CFrame> frame;
};

TEST_F(RackElementsTest, EachProductElementBuildsItsViewInAnyLetterCaseAndIsRecorded) {
    struct Case {
        const char* name;
        CRect rect;
        // -1 stands for an element without a tag, and the loop then skips the tag check.
        std::int32_t tag;
        // Checks the view's class and settings; answers what the editor recorded (the view
        // itself when it records nothing of its own).
        std::function<CView*(CView*)> check;
    };
    tobrace::Plug* model = plug.get();
    TrueTypeFont* font = elementFont();
    // The expected stride is the distance in parameter ids between neighbouring rows: with 50, a
    // parameter of part 3 lies 2 * 50 = 100 ids after the same one of part 1.
    const auto table = [&](CView* view, std::int32_t rows, std::int32_t mode, std::int32_t stride,
                           std::int32_t selectionTag) {
        auto* t = as<TobraceTable>(view);
        if (!t) return;
        // The exact class is compared, since a subclass would pass the cast above and still be the
        // wrong table.
        EXPECT_EQ(typeid(*t), typeid(TobraceTable));
        EXPECT_EQ(t->getMaxRowCount(), rows);
        EXPECT_EQ(t->getSelectionMode(), mode);
        EXPECT_EQ(t->getParamStride(), stride);
        EXPECT_EQ(t->getSelectionTag(), selectionTag);
        EXPECT_EQ(t->getPlug(), model);
        EXPECT_EQ(t->getFont(), font);
    };
    // Shared by the performance and the sound list, which are the same class and differ here in
    // their row count, 32 against 128.
    const auto patchTable = [&](CView* view, std::int32_t rows) {
        auto* t = as<PatchTable>(view);
        if (!t) return;
        EXPECT_EQ(t->getMaxRowCount(), rows);
        EXPECT_EQ(t->getPlug(), static_cast<DevicePlug*>(model));
        EXPECT_EQ(t->getFont(), font);
    };
    const auto section = [](CView* view) {
        // A see-through box of its own size until the section's controls exist.
        EXPECT_EQ(typeid(*view), typeid(CViewContainer));
        EXPECT_TRUE(view->getTransparency());
        EXPECT_EQ(static_cast<CViewContainer*>(view)->getNbViews(), 0);
        return view;
    };
    // The names mix lower, upper and camel case on purpose, so a lookup that compares letters
    // exactly fails here.
    const std::vector<Case> cases = {
        {"parttable", CRect(0, 25, 852, 413), kGUIPartTable,
         [&](CView* v) {
             table(v, 16, 0, 50, kGUISelectedPart);
             return Access::partTable(*editor);
         }},
        {"PARTEDITTABLE", CRect(0, 25, 208, 413), kGUIPartEditTable,
         [&](CView* v) {
             table(v, 16, 2, 50, kGUISelectedPart);
             return Access::partEditTable(*editor);
         }},
        {"LayerTable", CRect(0, 25, 418, 246), kGUILayerTable,
         [&](CView* v) {
             // Layers lie 112 ids apart instead of 50, and the selection follows the layer tag; a
             // table set up for parts would fail on both.
             table(v, 16, 2, 112, kGUISelectedLayer);
             return Access::layerTable(*editor);
         }},
        {"perfEditKitTable", CRect(0, 25, 852, 413), kGUIPerfEditKitTable,
         [&](CView* v) {
             auto* t = as<DrumKitTable>(v);
             // The settings are read inside the if, so a failed cast still reaches the return and
             // the recorded pointer is compared as well.
             if (t) {
                 EXPECT_EQ(t->getPlug(), model);
                 EXPECT_EQ(t->getFont(), font);
             }
             return Access::perfEditKitTable(*editor);
         }},
        {"banktable", CRect(0, 25, 418, 184), kGUIBankTable,
         [&](CView* v) {
             auto* t = as<BankTable>(v);
             if (t) {
                 EXPECT_EQ(t->getFont(), font);
             }
             return Access::bankTable(*editor);
         }},
        {"perftable", CRect(0, 25, 418, 507), kGUIPerfTable,
         [&](CView* v) {
             patchTable(v, 32);
             return Access::perfTable(*editor);
         }},
        {"SOUNDTABLE", CRect(0, 25, 418, 735), kGUISoundTable,
         [&](CView* v) {
             patchTable(v, 128);
             return Access::soundTable(*editor);
         }},
        {"keyboard", CRect(117, 8, 1067, 104), kGUIKeyboard,
         [&](CView* v) {
             auto* k = as<Keyboard>(v);
             if (k) {
                 // The keyboard hands back its plug as the base class, so the model is converted
                 // to that type before the pointers are compared.
                 EXPECT_EQ(k->getPlug(), static_cast<PlugBase*>(model));
                 EXPECT_EQ(k->getFont(), font);
             }
             return Access::keyboard(*editor);
         }},
        {"layercount", CRect(318, 2, 418, 28), kGUILayerCount,
         [&](CView* v) {
             auto* t = as<nToolTips>(v);
             if (t) {
                 EXPECT_FALSE(t->getShowIcon());
                 EXPECT_FALSE(t->getBoxed());
             }
             return Access::layerCountDisplay(*editor);
         }},
        {"dumpoverlay", CRect(0, 32, 1184, 828), kDumpInProgress,
         [&](CView* v) {
             auto* o = as<nBypassOverlay>(v);
             if (o) {
                 EXPECT_EQ(o->getText(), "DUMP IN PROGRESS...");
                 EXPECT_EQ(o->getTextColour(), 0xff4ca0dfu);
                 EXPECT_FALSE(o->isClickThrough());  // no edits under a running dump
             }
             // The view itself is answered, so the comparison in the loop holds by construction
             // for this element; the checks above carry the case.
             return v;
         }},
        {"parteditcontrolsection", CRect(207, 0, 852, 414), -1, section},
        {"LAYEREDITCONTROLSECTION", CRect(16, 245, 868, 659), -1, section},
        {"insertfxcontrolsection", CRect(0, 138, 284, 796), -1, section},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CView* view = build(c.name, c.rect, c.tag);
        // Stops the whole test, because the size check and the case's own check both dereference
        // the view.
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getViewSize(), c.rect);
        if (c.tag >= 0) {
            EXPECT_EQ(tagOf(view), c.tag);
        }
        // Comparing pointers shows that the editor recorded this very instance. The call also runs
        // the case's class and settings checks. Views of earlier cases stay in the frame
        // meanwhile, as nothing is removed until TearDown.
        EXPECT_EQ(c.check(view), view) << "recorded view";
    }
}

TEST_F(RackElementsTest, OtherNamesGoToTheFrameworksElementsAndUnknownOnesBuildNothing) {
    CView* resizeBox = build("nResizeBox", CRect(1166, 810, 1184, 828), -1);
    ASSERT_NE(resizeBox, nullptr);
    EXPECT_TRUE(resizeBox->isTypeOf("nResizeBox"));
    EXPECT_EQ(build("NoSuchElement", CRect(0, 0, 10, 10), -1), nullptr);
    // A null name has to be answered like an unknown one, before any comparison of its letters.
    EXPECT_EQ(build(nullptr, CRect(0, 0, 10, 10), -1), nullptr);
    // Names that only begin or end like a product element are not that element.
    EXPECT_EQ(build("PartTableX", CRect(0, 0, 10, 10), -1), nullptr);
    // Every test starts with a new fixture and this one builds no real part table, so a pointer
    // here could come only from the near miss above.
    EXPECT_EQ(Access::partTable(*editor), nullptr);
}

}  // namespace
}  // namespace pagestest
