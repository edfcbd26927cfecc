// The rack editor's focus parameters picked from a touched control, the layer select and
// modulation-destination menus filled before they pop up, and the help bar's texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "device/InsertFX.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "rack/RackParamIds.h"
#include "widgets/nToolTips.h"

namespace pagestest {
namespace {

using Access = tobrace::PlugEdTestAccess;
using namespace tobrace;  // the parameter ids

// Calls the open editor's focus, menu-filling and help-text methods directly, with no mouse
// involved, and compares what they leave in the editor's fields, change flags, menus and help bar.
// SetUp opens the window first, and its ASSERT keeps a test body from running without one. The
// tests are table driven: each case puts the state it depends on in place before the call, so
// cases can be added or reordered.
class FocusMenusTest : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        ASSERT_TRUE(open());
    }
    // The names a modulation-destination menu lists for algorithm a: the performance block's.
    std::vector<std::string> upperNames(std::int32_t algorithm) {
        // Both sides' expectations come through here, so a sound algorithm is also checked against
        // names read from kIFXAlgo1Param1.
        return upperInsertFXNames(*plug, kIFXAlgo1Param1, algorithm);
    }
};

TEST_F(FocusMenusTest, ATouchedParameterPicksItsColumnsFocusUnlessTheColumnHasNone) {
    struct Case {
        const char* name;
        bool layer;
        std::int32_t start;
        std::int32_t touched;
        std::int32_t focus;
        bool raised;
    };
    // A start of -1 means no focus yet. The touched id is folded back to the first part's or first
    // layer's id of its column: pan of part 7 gives kPart1Pan. Waveform ids are consecutive, one
    // per layer, so an offset of 15 still folds to kLayer1Waveform, while 16 is past the end and
    // keeps the old focus.
    const Case cases[] = {
        {"part 7 bank", false, kPart1Vol, partId(6, kPart1Bank), kPart1Vol, false},
        {"part 7 program", false, kPart1Vol, partId(6, kPart1Prog), kPart1Vol, false},
        {"part 16 enable", false, kPart1Vol, partId(15, kPart1Enable), kPart1Vol, false},
        {"part 7 pan", false, kPart1Vol, partId(6, kPart1Pan), kPart1Pan, true},
        {"part 1 pan again", false, kPart1Pan, kPart1Pan, kPart1Pan, false},
        {"part 16 MIDI channel", false, -1, partId(15, kPart1MIDIChan), kPart1MIDIChan, true},
        {"a drum key", false, kPart1Vol, kDrumKey1Vol, kPart1Vol, false},
        {"a system id", false, kPart1Vol, 13, kPart1Vol, false},
        {"layer 3 enable", true, kLayer1Vol, layerId(2, kLayer1Enable), kLayer1Vol, false},
        {"layer 3 use", true, kLayer1Vol, layerId(2, kLayer1UseLayer), kLayer1Vol, false},
        {"layer 3 pan", true, kLayer1Vol, layerId(2, kLayer1Pan), kLayer1Pan, true},
        {"layer 16 last column", true, -1, layerId(15, kLayer1UseLayer + 111),
         kLayer1UseLayer + 111, true},
        {"layer 1 waveform", true, kLayer1Vol, kLayer1Waveform, kLayer1Waveform, true},
        {"layer 16 waveform", true, kLayer1Vol, kLayer1Waveform + 15, kLayer1Waveform, true},
        {"a waveform while the waveform shows", true, kLayer1Waveform, kLayer1Waveform + 4,
         kLayer1Waveform, false},
        {"past the waveforms", true, kLayer1Vol, kLayer1Waveform + 16, kLayer1Vol, false},
        {"past the layers", true, kLayer1Vol, layerId(15, kLayer1UseLayer + 111) + 1, kLayer1Vol,
         false},
    };
    // The cases compare symbolic ids with each other and would still pass if the ids were
    // renumbered; this pins one of them to its number.
    EXPECT_EQ(kPart1Pan, 29);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The side that is not under test starts without a focus, so each case begins from the
        // same state.
        editor->focusPartParam = c.layer ? -1 : c.start;
        editor->focusLayerParam = c.layer ? c.start : -1;
        // The flags outlive a case, so both are lowered here; otherwise an earlier raise could
        // pass for one made by this touch.
        editor->focusPartChanged.testAndClear();
        editor->focusLayerChanged.testAndClear();
        if (c.layer)
            editor->selectFocusLayerParam(c.touched);
        else
            editor->selectFocusPartParam(c.touched);
        EXPECT_EQ(c.layer ? editor->focusLayerParam : editor->focusPartParam, c.focus);
        EXPECT_EQ((c.layer ? editor->focusLayerChanged : editor->focusPartChanged).testAndClear(),
                  c.raised);
    }
}

// A title is the layer's number counted from 1, then " : ", then the name exactly as stored.
// Spaces are kept, so "  Air:  " becomes "2 :   Air:  ", and an empty name leaves "3 : ".
TEST_F(FocusMenusTest, TheLayerSelectMenuListsTheLayersOfTheSoundByNumberAndName) {
    struct Case {
        std::int32_t layers;
        std::vector<std::string> titles;
    };
    ASSERT_TRUE(plug->setName(kLayer1Name, "Strings Lo"));
    ASSERT_TRUE(plug->setName(kLayer1Name + 1, "  Air:  "));
    ASSERT_TRUE(plug->setName(kLayer1Name + 2, ""));
    ASSERT_TRUE(plug->setName(kLayer1Name + 3, "Fourth"));
    // The counts go 3, 1, 4, so the menu has to shrink and then grow again. Entries left from the
    // longer list would show up in the second case.
    const Case cases[] = {
        {3, {"1 : Strings Lo", "2 :   Air:  ", "3 : "}},
        {1, {"1 : Strings Lo"}},
        {4, {"1 : Strings Lo", "2 :   Air:  ", "3 : ", "4 : Fourth"}},
    };
    COptionMenu* menu = Access::selectedLayerMenu(*editor);
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        setPlainValue(kSoundNumLayers, float(c.layers));
        editor->fillLayerSelectMenu();
        EXPECT_EQ(menuTitles(menu), c.titles);
    }
}

TEST_F(FocusMenusTest, AModDestMenuListsItsSidesAlgorithmAndIsEmptyWithoutOne) {
    struct Case {
        const char* name;
        bool sound;
        float algorithm;
        std::int32_t listed;  // the algorithm whose names show; -1 none
    };
    // Algorithms 0 and 39 are the two ends of the range used here, and -1 stands for no algorithm,
    // which must leave an empty menu.
    const Case cases[] = {
        {"performance algorithm 0", false, 0.0f, 0},
        {"sound algorithm 9 named from the performance block", true, 9.0f, 9},
        {"sound without an algorithm", true, -1.0f, -1},
        {"performance's last algorithm", false, 39.0f, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionMenu* menu =
            c.sound ? Access::sfxModDestMenu(*editor) : Access::fxModDestMenu(*editor);
        ASSERT_NE(menu, nullptr);
        menu->addEntry("STALE");  // whatever the menu held before goes
        setPlainValue(c.sound ? kSFXInsertFXAlgo : kFXInsertFXAlgo, c.algorithm);
        // The other side's algorithm plays no part.
        setPlainValue(c.sound ? kFXInsertFXAlgo : kSFXInsertFXAlgo, 3.0f);
        editor->fillModDestMenu(c.sound);
        const std::vector<std::string> expected =
            c.listed < 0 ? std::vector<std::string>() : upperNames(c.listed);
        EXPECT_EQ(menuTitles(menu), expected);
        if (c.listed >= 0) {
            // The expected list comes from the same model as the menu, so its length is checked
            // against the separate parameter count table as well.
            EXPECT_EQ(expected.size(), std::size_t(kInsertFXParamCounts[std::size_t(c.listed)]));
            EXPECT_FALSE(expected.front().empty());
            // The cast matters: islower is undefined for a negative char other than EOF.
            EXPECT_TRUE(std::none_of(expected.front().begin(), expected.front().end(),
                                     [](char ch) { return std::islower((unsigned char)ch); }));
        }
    }
}

TEST_F(FocusMenusTest, TheHelpBarShowsTheTextsOfTheFrameworkControlsAndClearsForOthers) {
    // The preference is followed by a relayout request and an idle, and only then is the bar
    // expected to count as shown.
    preferences().setString("Mouseover Help", "On");
    Access::requestRelayout(*editor);
    idleCycle();
    ASSERT_TRUE(Access::helpBarShown(*editor));
    // Without a bar nothing is shown (the product's layout has none).
    ASSERT_EQ(Access::toolTipsView(*editor), nullptr);
    // There is no view to write to yet, so this call only has to return without touching one.
    editor->getTooltipText(kGUISetup, kGUISetup);
    auto* bar = new nToolTips(CRect(0, 0, 400, 20), -1, nullptr);
    editor->getFrame()->addView(bar);
    Access::toolTipsView(*editor) = bar;
    struct Case {
        std::int32_t tag;
        const char* text;
    };
    // Tag -1 has a text of its own, while -2 and ordinary parameters clear the bar, so negative
    // tags cannot be handled as one group.
    const Case cases[] = {
        {kGUISetup, "Click to show/hide the setup options page."},
        {kGUIResize, "Click and drag to resize the UI."},
        {kGUIUndo, "Undo last action."},
        {kGUIRedo, "Redo last undone action."},
        {kGUIDisableTooltips, "Click here to hide this tooltip bar. Re-enable it from Setup page."},
        {-1, "Click to soft-bypass the plugin."},
        {kGUISound, ""},
        {kPart1Vol, ""},
        {0, ""},
        {-2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A known text goes in first, so an empty result proves that the bar was cleared and not
        // merely left alone.
        bar->setText("before");
        editor->getTooltipText(c.tag, 12345);
        EXPECT_STREQ(bar->getShownText(), c.text);
    }

    // With the help off the bar keeps its text.
    preferences().setString("Mouseover Help", "Off");
    Access::requestRelayout(*editor);
    idleCycle();
    ASSERT_FALSE(Access::helpBarShown(*editor));
    bar->setText("kept");
    editor->getTooltipText(kGUISetup, kGUISetup);
    EXPECT_STREQ(bar->getShownText(), "kept");
}

}  // namespace
}  // namespace pagestest
