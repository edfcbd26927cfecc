// The framework editor's steps that act on widget and table classes: the undo and redo kick
// buttons, the bypass overlay and the settings veil after a refresh, the wheel and hide-mouse
// settings reaching table cells, and the generic parameter page.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestProduct.h"
#include "WidgetRig.h"
#include "core/PlugBaseJSON.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CFrame.h"
#include "support/FakeHost.h"
#include "tables/nTable.h"
#include "tables/nTableRow.h"
#include "widgets/CLineDial.h"
#include "widgets/CParamName.h"
#include "widgets/CTTText.h"
#include "widgets/CText.h"
#include "widgets/nDarken.h"
#include "widgets/nKickButton.h"

namespace {

using qoredtest::kLevel;
using qoredtest::TestEditor;

// Casts away the const of the lookup's result so that the one font can be handed to the overlay,
// text and table constructors below.
TrueTypeFont* font() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

// Drives the buttons through the editor's valueChanged and reads their active state after an idle
// cycle, so the edit, the plug-in's history and the refresh are tested together.
TEST(QorEdCoreSteps, UndoAndRedoButtonsFollowThePlugInsHistory) {
    widgettest::WidgetRig rig;
    nKickButton* undo = nullptr;
    nKickButton* redo = nullptr;
    ASSERT_TRUE(rig.open([&](TestEditor& ed, CFrame& f) {
        undo = new nKickButton(CRect(10, 10, 40, 30), &ed, kGUIUndo, 20.0f, nullptr);
        redo = new nKickButton(CRect(50, 10, 80, 30), &ed, kGUIRedo, 20.0f, nullptr);
        f.addView(undo);
        f.addView(redo);
    }));
    rig.product.idleCycle();
    TestEditor& ed = rig.editor();
    qoredtest::TestPlug& plug = *rig.product.plug;

    struct Step {
        const char* what;
        std::function<void()> act;
        bool undoActive;
        bool redoActive;
    };
    // A kick is two reports: value 1 for the press and 0 for the release. The value is set before
    // each valueChanged call, since that call gets only the control.
    const auto press = [&](nKickButton* button) {
        button->setValue(1.0f);
        ed.valueChanged(button);
        button->setValue(0.0f);
        ed.valueChanged(button);
    };
    // The rows build on each other and must keep this order: the edit gives undo something to take
    // back, undo empties that side and fills redo, and redo swaps them again.
    const Step steps[] = {
        {"nothing done yet", [] {}, false, false},
        {"an edit", [&] { plug.setParameterWithEdit(kLevel, 0.8f, false); }, true, false},
        {"undo pressed", [&] { press(undo); }, false, true},
        {"redo pressed", [&] { press(redo); }, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // The buttons are compared only after this cycle has run; the action alone is not expected
        // to have updated them.
        rig.product.idleCycle();
        EXPECT_EQ(undo->isActive(), s.undoActive);
        EXPECT_EQ(redo->isActive(), s.redoActive);
    }
}

// All three views start in the same small rectangle, so a view that covers the pages can only have
// been moved by the refresh. Both help settings must give the same cover.
TEST(QorEdCoreSteps, TheBypassOverlayAndTheSettingsVeilCoverThePagesAboveTheHelpBar) {
    for (const char* help : {"Off", "On"}) {
        SCOPED_TRACE(help);
        widgettest::WidgetRig rig;
        nDarken* decoy = nullptr;
        nBypassOverlay* overlay = nullptr;
        nDarken* veil = nullptr;
        const CRect small(5, 5, 25, 25);
        ASSERT_TRUE(rig.open([&](TestEditor& ed, CFrame& f) {
            // Tag -1 but no overlay: left where it is.
            decoy = new nDarken(small, -1, &ed, 0xCC, 0, true);
            // Has the same tag, -1, as the decoy, so the tag alone cannot tell the view to be
            // stretched from the one to be left alone.
            overlay = new nBypassOverlay(small, -1, font(), 0xFF481313u, "BYPASSED", true);
            veil = new nDarken(small, kGUISetup, &ed, 0xCC, 0, true);
            f.addView(decoy);
            f.addView(overlay);
            f.addView(veil);
        }));
        rig.product.plug->settings().setString("Mouseover Help", help);
        // Marks the layout as out of date so that the next idle cycle lays the editor out with the
        // new help setting.
        rig.editor().layoutDirty = true;
        rig.product.idleCycle();
        ASSERT_EQ(rig.editor().helpBarShown, std::string(help) == "On");
        // The cover starts 32 below the top and is 828 - 32 = 796 high, at the full width of 1184.
        const CRect cover(0, 32, 1184, 828);  // the help bar (48) lies below 828 when shown
        // Taken after the first refresh as the reference: the second idle cycle below must leave
        // it unchanged.
        const CRect overlayArea = overlay->getMouseableArea();
        EXPECT_EQ(overlay->getViewSize(), cover);
        EXPECT_EQ(veil->getViewSize(), cover);
        EXPECT_EQ(veil->getMouseableArea(), cover);
        EXPECT_EQ(decoy->getViewSize(), small);
        rig.product.idleCycle();
        EXPECT_EQ(overlay->getMouseableArea(), overlayArea) << "the overlay keeps its mouse area";
    }
}

TEST(QorEdCoreSteps, WheelAndHideMouseSettingsReachEveryTableCell) {
    widgettest::WidgetRig rig;
    nTable* table = nullptr;
    CTTText* text = nullptr;
    ASSERT_TRUE(rig.open([&](TestEditor& ed, CFrame& f) {
        table =
            new nTable(CRect(10, 20, 310, 220), &f, 77, &ed, &ed, font(), 8, false, 24.0f, 2.0f, 1);
        text = new CTTText(CRect(400, 20, 460, 36), &ed, kLevel, &ed, font(), 1, 14, 0xFF8BAFC6u,
                           false, 1.0, 0.1, 0x2E6288u, 0.0f, 0, true);
        f.addView(table);
        f.addView(text);
    }));
    qoredtest::TestPlug& plug = *rig.product.plug;
    // Starts from values that differ from the first row of settings below, so that row is a real
    // change for the text control.
    plug.settings().setString("Hide Mouse", "On");
    plug.settings().setString("MouseWheel Sensitivity", "Broad");
    rig.editor().applyUiPreferences();
    rig.product.idleCycle();
    // Cells made after the build: only the table knows them.
    table->addValueTextColumn(0, 0, 60, kLevel, false, 0xFF8BAFC6u, 0xFF4CA0DFu, 1, false);
    table->addNameTextColumn(1, 60, 60, kLevel, false, 0xFF8BAFC6u, 0, false);
    // Three rows of the two columns added above make the six cells counted at the end of each
    // pass.
    table->setRowCount(3);
    table->invalidateRows(false, true);

    struct Setting {
        const char* hide;
        const char* wheel;
        bool hidden;
        float increment;
    };
    for (const Setting& s :
         {Setting{"Off", "Fine", false, 0.1f}, Setting{"On", "Med", true, 1.0f}}) {
        SCOPED_TRACE(s.wheel);
        plug.settings().setString("Hide Mouse", s.hide);
        plug.settings().setString("MouseWheel Sensitivity", s.wheel);
        rig.editor().applyUiPreferences();
        rig.product.idleCycle();
        EXPECT_EQ(text->getHideMouse(), s.hidden);
        EXPECT_FLOAT_EQ(text->getWheelInc(), s.increment);
        int cells = 0;
        for (std::int32_t r = 0; r < 3; ++r) {
            for (CView* cell : table->getRowObject(r)->getCells()) {
                ++cells;
                EXPECT_EQ(dynamic_cast<nControlMouse*>(cell)->getHideMouse(), s.hidden);
                EXPECT_FLOAT_EQ(dynamic_cast<CControl*>(cell)->getWheelInc(), s.increment);
            }
        }
        // Guards the loops above: with no cells they would check nothing and still pass.
        EXPECT_EQ(cells, 6);
    }
}

// A plug-in object with n linear parameters.
struct ParamRows {
    // One entry more than n, so table.data() points at a real element even when n is 0. The loop
    // leaves that last entry at its defaults.
    explicit ParamRows(std::int32_t n) : table(std::size_t(n) + 1) {
        for (std::int32_t i = 0; i < n; ++i) {
            ParamInfo& p = table[std::size_t(i)];
            std::snprintf(p.name, sizeof p.name, "P%d", i);
            p.value = 0.25f;
            p.max = 1.0f;
            p.kind = kCurveLinear;
        }
    }
    std::vector<ParamInfo> table;
};

// Bases are built in the order listed, so ParamRows must stay first: its table is filled before
// PlugBaseJSON is given the pointer to it, and it outlives PlugBaseJSON on destruction.
class GenericPlug : private ParamRows, public PlugBaseJSON {
public:
    explicit GenericPlug(std::int32_t n)
        : ParamRows(n),
          PlugBaseJSON(testsupport::FakeHost::callback, n, fourCharCode('Q', 'G', 'E', 'N'),
                       table.data(), n) {}
    // Detaches the editor while the parameter table and the plug-in base still exist; both are
    // destroyed only after this body.
    ~GenericPlug() override { setEditor(nullptr); }
    void processBody(float**, float**, VstInt32, float) override {}
    void processDoubleBody(double**, double**, VstInt32, double) override {}
};

// Zero parameters check that the page still opens with a frame and no controls; thirteen is the
// smallest count that starts a second row of twelve.
TEST(QorEdCoreSteps, TheGenericPageLaysOutTwelveParametersARow) {
    for (std::int32_t params : {0, 13}) {
        SCOPED_TRACE(params);
        GenericPlug plug(params);
        auto* editor = new QorEd(&plug, QorEdProduct{params});
        // Attaches the editor only if constructing it has not already done so.
        if (plug.getEditor() != editor) plug.setEditor(editor);
        editor->openGenericEditor(nullptr, 0);
        CFrame* frame = editor->getFrame();
        ASSERT_NE(frame, nullptr);

        // Per parameter: its name, dial and value text in that order.
        std::vector<CView*> made;
        for (int i = 0; i < frame->getNbViews(); ++i) {
            CView* v = frame->getView(i);
            if (dynamic_cast<CParamName*>(v) || dynamic_cast<CLineDial*>(v) ||
                dynamic_cast<CText*>(v))
                made.push_back(v);
        }
        ASSERT_EQ(made.size(), std::size_t(3 * params));
        if (params == 0) continue;
        // Finds part k (0 name, 1 dial, 2 value text) of parameter i, relying on the creation
        // order: the dial of parameter 12 is made[3 * 12 + 1], entry 37.
        const auto at = [&](std::int32_t i, int k) { return made[std::size_t(3 * i + k)]; };
        EXPECT_EQ(dynamic_cast<CParamName*>(at(0, 0))->getName(), "P0");
        // The last column: columns are 50 apart, so the left edge is 10 + 11 * 50 = 560.
        EXPECT_EQ(at(11, 0)->getViewSize(), CRect(560, 10, 600, 20));
        // Parameter 12 wraps to the first column, one row (100) further down: 10 + 100 = 110. Its
        // dial follows directly at 120, and its value text at 170, 10 below the dial's end.
        EXPECT_EQ(at(12, 0)->getViewSize(), CRect(10, 110, 50, 120));
        EXPECT_EQ(at(12, 1)->getViewSize(), CRect(10, 120, 50, 160));
        EXPECT_EQ(at(12, 2)->getViewSize(), CRect(10, 170, 50, 180));
        EXPECT_EQ(dynamic_cast<CControl*>(at(12, 1))->getTag(), 12);
        EXPECT_FLOAT_EQ(dynamic_cast<CControl*>(at(12, 1))->getValue(), 0.25f);
        EXPECT_EQ(editor->findNextControlIndex(12, -1) >= 0, true) << "registered by tag";
        editor->close();
    }
}

}  // namespace
