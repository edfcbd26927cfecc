// The keyboard editor's layer focus picked from a touched control, the layer select and the two
// modulation-destination menus filled before they pop up, and the help bar's texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "PageEditorAccess.h"
#include "PlugEdAccess.h"
#include "device/InsertFX.h"
#include "keyboard/ParluneParamIds.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "widgets/nToolTips.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;

// Calls the keyboard editor's methods directly on an opened window and checks what they leave
// behind. The fixture opens the window once the base set-up has succeeded. A test then sets editor
// fields or device parameters, makes the call, and reads back the focus field, a menu's titles or
// the help bar's text. The focus test also reads focusLayerChanged, a flag that reading clears, so
// it is emptied before the call under test and read once after it.
class KeyboardFocusMenus : public KeyboardEditorTest {
protected:
    void SetUp() override {
        KeyboardEditorTest::SetUp();
        // A fatal failure in the base SetUp leaves just that function, so without this check
        // open() would run on a half-built fixture.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(open());
    }
};

// A touched parameter of a higher layer is brought back to layer 1's id for the same column: layer
// 4's pan gives 478, which is layer 1's pan. The sixteen waveform ids follow one another instead
// of being spread over the layers, so kLayer1Waveform + 8 (layer 9) gives kLayer1Waveform. Enable,
// use and ids outside both ranges leave the focus alone.
TEST_F(KeyboardFocusMenus, ATouchedLayerParameterPicksItsColumnUnlessTheColumnHasNone) {
    struct Case {
        const char* name;
        std::int32_t start;
        std::int32_t touched;
        std::int32_t focus;
        bool raised;
    };
    const Case cases[] = {
        {"layer 4 enable", kLayer1Vol, keyboardLayer(4, kLayer1Enable), kLayer1Vol, false},
        {"layer 4 use", kLayer1Vol, keyboardLayer(4, kLayer1UseLayer), kLayer1Vol, false},
        {"layer 4 pan", kLayer1Vol, keyboardLayer(4, kLayer1Pan), 478, true},
        {"layer 1 pan again", kLayer1Pan, kLayer1Pan, kLayer1Pan, false},
        {"layer 16 last column", -1, keyboardLayer(16, kLayer1UseLayer + 111),
         kLayer1UseLayer + 111, true},
        {"layer 9 waveform", kLayer1Vol, kLayer1Waveform + 8, kLayer1Waveform, true},
        {"a waveform while the waveform shows", kLayer1Waveform, kLayer1Waveform + 15,
         kLayer1Waveform, false},
        {"past the waveforms", kLayer1Vol, kLayer1Waveform + 16, kLayer1Vol, false},
        {"past the layers", kLayer1Vol, keyboardLayer(16, kLayer1UseLayer + 111) + 1, kLayer1Vol,
         false},
        {"a drum key", kLayer1Vol, kDrumKey1Bank + 7, kLayer1Vol, false},
    };
    // The pan case spells its expected column as 478, and this ties that number to the id.
    EXPECT_EQ(kLayer1Pan, 478);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->focusLayerParam = c.start;
        editor->focusLayerChanged.testAndClear();
        editor->selectFocusLayerParam(c.touched);
        EXPECT_EQ(editor->focusLayerParam, c.focus);
        // The flag goes up when the focus really moves. Touching layer 1's pan while it is the
        // focus, or waveform 16 while the waveforms show, must not raise it.
        EXPECT_EQ(editor->focusLayerChanged.testAndClear(), c.raised);
    }
}

TEST_F(KeyboardFocusMenus, TheLayerSelectMenuListsTheSoundsLayersByNumberAndName) {
    ASSERT_TRUE(plug->setName(kLayer1Name, "Strings Lo"));
    ASSERT_TRUE(plug->setName(kLayer1Name + 1, "Air"));
    ASSERT_TRUE(plug->setName(kLayer1Name + 2, "Third"));
    COptionMenu* menu = Access::selectedLayerMenu(*editor);
    ASSERT_NE(menu, nullptr);
    // Three layers are named but the sound has two, so "Third" must stay out of the menu.
    setPlainValue(kSoundNumLayers, 2.0f);
    editor->fillLayerSelectMenu();
    EXPECT_EQ(menuTitles(menu), (std::vector<std::string>{"1 : Strings Lo", "2 : Air"}));
}

// The flag passed to fillModDestMenu picks both the menu and the algorithm parameter to read. An
// algorithm of -1 leaves the menu empty, while 0 is a real algorithm and fills it, so the two must
// not be treated alike.
TEST_F(KeyboardFocusMenus, BothModDestMenusNameTheKitBlocksParametersOfTheirAlgorithm) {
    // The names algorithm a lists: the kit block's.
    const auto upperNames = [this](std::int32_t algorithm) {
        return upperInsertFXNames(*plug, kKIFXAlgo1Param1, algorithm);
    };
    struct Case {
        const char* name;
        bool sound;
        float algorithm;
        std::int32_t listed;  // the algorithm whose names show; -1 none
    };
    const Case cases[] = {
        {"kit without an algorithm", false, -1.0f, -1},
        {"sound algorithm 0", true, 0.0f, 0},
        {"kit algorithm 9", false, 9.0f, 9},
        {"sound without an algorithm", true, -1.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionMenu* menu =
            c.sound ? Access::sfxModDestMenu(*editor) : Access::fxModDestMenu(*editor);
        ASSERT_NE(menu, nullptr);
        menu->addEntry("STALE");  // whatever the menu held before goes
        setPlainValue(c.sound ? kSFXInsertFXAlgo : kKFXInsertFXAlgo, c.algorithm);
        // The other side's algorithm plays no part.
        setPlainValue(c.sound ? kKFXInsertFXAlgo : kSFXInsertFXAlgo, 3.0f);
        editor->fillModDestMenu(c.sound);
        EXPECT_EQ(menuTitles(menu),
                  c.listed < 0 ? std::vector<std::string>() : upperNames(c.listed));
    }

    // Algorithm 0 ("Parametric EQ") has twelve parameters, every name in upper case.
    setPlainValue(kSFXInsertFXAlgo, 0.0f);
    // The loop compares the titles with a helper's list, so this part checks them on their own:
    // twelve entries, none empty, none longer than 31 characters.
    editor->fillModDestMenu(true);
    const std::vector<std::string> titles = menuTitles(Access::sfxModDestMenu(*editor));
    ASSERT_EQ(titles.size(), 12u);
    for (const std::string& title : titles) {
        EXPECT_FALSE(title.empty());
        EXPECT_LE(title.size(), 31u);
        EXPECT_TRUE(std::none_of(title.begin(), title.end(), [](char ch) {
            // std::islower is undefined for negative values, which a plain char can hold, hence
            // the cast.
            return std::islower((unsigned char)ch);
        })) << title;
    }
}

TEST_F(KeyboardFocusMenus, TheHelpBarShowsTheFrameworkControlsTextsAndClearsForOthers) {
    preferences().setString("Mouseover Help", "On");
    // The preference takes effect through a relayout that the idle performs, so the request and
    // one idle cycle come before the bar is expected to show.
    PageEditorTestAccess::requestRelayout(*editor);
    idleCycle();
    ASSERT_TRUE(PageEditorTestAccess::helpBarShown(*editor));
    auto* bar = new nToolTips(CRect(0, 0, 400, 20), -1, nullptr);
    editor->getFrame()->addView(bar);
    // A reference to the editor's own pointer: assigning to it makes getTooltipText write into the
    // test's bar.
    nToolTips*& view = PageEditorTestAccess::toolTipsView(*editor);
    nToolTips* const before = view;
    view = bar;
    struct Case {
        std::int32_t tag;
        const char* text;
    };
    const Case cases[] = {
        {kGUISetup, "Click to show/hide the setup options page."},
        {kGUIRedo, "Redo last undone action."},
        {-1, "Click to soft-bypass the plugin."},
        {kGUISound, ""},
        {kLayer1Vol, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // With this text in place first, an empty result proves that the bar was cleared and not
        // merely left untouched.
        bar->setText("before");
        editor->getTooltipText(c.tag, 0);
        EXPECT_STREQ(bar->getShownText(), c.text);
    }
    // The editor gets its own bar back before the fixture is torn down.
    view = before;
}

}  // namespace
}  // namespace pagestest
