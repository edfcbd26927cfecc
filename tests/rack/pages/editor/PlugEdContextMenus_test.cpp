// Modifier and right clicks on the rack editor's parameters: which clicks toggle a link, which
// open the part / layer context menu, the framework's MIDI-learn menu or nothing, what the menus
// hold and which id their MIDI-learn entry addresses.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ContextMenuProbe.h"
#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "device/MIDIMap.h"
#include "editor/EditorGlobals.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"
#include "rack/RackParamIds.h"
#include "widgets/nKickButton.h"

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;
// Part parameters repeat every 50 ids, so part 3 lies two strides above part 1 (2 * 50 = 100); the
// learn test below reaches part 2 with + 50 and part 5 with + 200 in the same way.
constexpr std::int32_t kPart3Vol = kPart1Vol + 100;
constexpr std::int32_t kPart3Bank = kPart1Bank + 100;
// Layer parameters repeat every 112 ids, so one stride leads from layer 1 to layer 2, and + 336
// further down is layer 4 (3 * 112).
constexpr std::int32_t kLayer2Pan = kLayer1Pan + 112;
constexpr std::int32_t kLayer2Enable = kLayer1Enable + 112;
constexpr std::int32_t kIFXAlgo2Param3 = 3861;

// Adds to the shared fixture only the reset of the one preference that the part rows of the tables
// below change.
class ContextMenuTest : public ContextMenuFixture<RackEditorTest> {
protected:
    // The preference goes back to "Ignore" before the base class tears down, so a case that ended
    // with "Part Num" or "Part Chan" does not leave that mode set.
    void TearDown() override {
        preferences().setString("Part Param CC Chan", "Ignore");
        ContextMenuFixture<RackEditorTest>::TearDown();
    }
};

// Runs a table of single clicks. Each row sets the starting state, clicks once and gives the
// answer, the pop-up and the link flag expected afterwards, so a click that should do nothing is
// also checked for leaving the flag alone.
TEST_F(ContextMenuTest, ClicksGiveTheirAnswerMenuAndLinkFlag) {
    const Titles none;
    const Titles learnOnly{"Learn MIDI CC..."};
    struct Case {
        const char* name;
        std::int32_t tag;
        // Mouse button and modifier bits joined with |, for example kLButton | kAlt.
        std::int32_t buttons;
        std::int32_t layers;
        bool linked;         // the tag's link flag before
        const char* ccMode;  // "Part Param CC Chan"
        // Whether the clicked control has the learn face; without it the menus lose their
        // MIDI-learn part.
        bool learnable;
        // 1 when the editor handled the click, 0 when it left it alone.
        std::int32_t answer;
        Titles menu;  // the top entries of the pop-up; none: no pop-up
        bool linkedAfter;
    };
    // The rows come in groups that differ in one condition. A right click on layer 2's pan gives
    // the full menu with four layers but only the learn menu with one. A waveform never gets a
    // learn entry, even though its control is learnable, and with one layer its right click gives
    // nothing, while Alt still toggles its link. Bank and enable switches cannot be linked, so Alt
    // answers 0 there.
    const Case cases[] = {
        {"Alt on part 3 volume toggles its link", kPart3Vol, kLButton | kAlt, 1, false, "Ignore",
         true, 1, none, true},
        {"... and back", kPart3Vol, kLButton | kAlt, 1, true, "Ignore", true, 1, none, false},
        {"Alt on part 3 bank does nothing", kPart3Bank, kLButton | kAlt, 1, false, "Ignore", true,
         0, none, false},
        {"Alt + right on part 3 bank: the framework's learn menu", kPart3Bank, kRButton | kAlt, 1,
         false, "Ignore", true, 1, learnOnly, false},
        {"right on part 3 volume",
         kPart3Vol,
         kRButton,
         1,
         false,
         "Ignore",
         true,
         1,
         {"Copy", "Link", "MIDI learn"},
         false},
        {"right on a linked part 3 volume",
         kPart3Vol,
         kRButton,
         1,
         true,
         "Part Num",
         true,
         1,
         {"Copy", "Unlink", "MIDI learn"},
         true},
        {"left + Apple on part 3 volume",
         kPart3Vol,
         kLButton | kApple,
         1,
         false,
         "Ignore",
         true,
         1,
         {"Copy", "Link", "MIDI learn"},
         false},
        {"right on a control without the learn face",
         kPart3Vol,
         kRButton,
         1,
         false,
         "Ignore",
         false,
         1,
         {"Copy", "Link"},
         false},
        {"left alone on part 3 volume", kPart3Vol, kLButton, 1, false, "Ignore", true, 0, none,
         false},
        {"right on a layer parameter of a one-layer sound", kLayer2Pan, kRButton, 1, false,
         "Ignore", true, 1, learnOnly, false},
        {"right on a layer parameter of four layers",
         kLayer2Pan,
         kRButton,
         4,
         false,
         "Ignore",
         true,
         1,
         {"Copy", "Link", "MIDI learn"},
         false},
        {"right on a layer's enable switch", kLayer2Enable, kRButton, 4, false, "Ignore", true, 1,
         learnOnly, false},
        {"Alt on a layer's enable switch", kLayer2Enable, kLButton | kAlt, 4, false, "Ignore", true,
         0, none, false},
        {"right on a layer waveform",
         kLayer1Waveform + 1,
         kRButton,
         4,
         true,
         "Ignore",
         true,
         1,
         {"Copy", "Unlink"},
         true},
        {"right on a waveform of a one-layer sound", kLayer1Waveform + 1, kRButton, 1, false,
         "Ignore", true, 0, none, false},
        {"Alt on a waveform toggles its link", kLayer1Waveform + 1, kLButton | kAlt, 1, false,
         "Ignore", true, 1, none, true},
        {"right on the pitch bend", kPitchBend, kRButton, 1, false, "Ignore", true, 0, none, false},
        {"right on an insert-effect parameter", kIFXAlgo2Param3, kRButton, 1, false, "Ignore", true,
         1, learnOnly, false},
        {"right on an insert-effect parameter without the learn face", kIFXAlgo2Param3, kRButton, 1,
         false, "Ignore", false, 0, none, false},
    };
    // The mode is stored first and then read by the plug-in; the other way round, a row would run
    // with the mode of the row before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferences().setString("Part Param CC Chan", c.ccMode);
        plug->readPreferences();
        expectClick(c.tag, c.buttons, c.layers, c.linked, c.learnable, c.answer, c.menu,
                    c.linkedAfter);
    }
}

TEST_F(ContextMenuTest, TheCopyAndLinkSubmenusNameTheirTargets) {
    // Three layers are needed for the layer half of this test: with a single layer, a click on a
    // layer parameter opens no copy and link menu.
    setLayerCount(3);
    // An assertion rather than an expectation, because the lines below read the last pop-up and
    // would look at a wrong or absent one if the click had opened none.
    ASSERT_EQ(click(kPart3Vol, kRButton, true), 1);
    EXPECT_EQ(Access::contextParam(*editor), kPart3Vol);
    EXPECT_EQ(Access::partSection(*editor), -1);
    EXPECT_EQ(Access::layerSection(*editor), -1);
    // This refers into the record of the last pop-up. Another click may add to that record, so the
    // checks after each later click fetch back() again instead of reusing this reference.
    const auto& menu = popups.shown().back().entries;
    ASSERT_EQ(menu.size(), 3u);
    const auto& copy = menu[0].submenu;
    EXPECT_EQ(titles(copy), (Titles{"To part", "To all link group parts", "To all parts"}));
    EXPECT_FALSE(copy[1].enabled) << "no part is in a link group";
    // The size is asserted before the loop indexes all 16 entries. Entry 2 is part 3, the clicked
    // part itself, and is the only one disabled, since copying a part onto itself has no use.
    ASSERT_EQ(copy[0].submenu.size(), 16u);
    EXPECT_EQ(copy[0].submenu[2].title, "Part 3");
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(copy[0].submenu[i].enabled, i != 2) << i;
    EXPECT_EQ(titles(menu[1].submenu),
              (Titles{"Link", "Link all link group parts", "Link all parts"}));
    EXPECT_FALSE(menu[1].submenu[1].enabled);

    // Part 5 in the group: the copy menu's group entry is offered; part 3's link entry is not.
    plug->setParameter(kPart1LinkGrp + 4, 1.0f);
    // Link group flags are one id apart, so + 4 is part 5. The click is repeated because the
    // enabled states are taken from a newly opened menu.
    ASSERT_EQ(click(kPart3Vol, kRButton, true), 1);
    EXPECT_TRUE(popups.shown().back().entries[0].submenu[1].enabled);
    // The link entry depends on the clicked part being in the group itself. Part 3 is not, whereas
    // layer 2 below is, and there the same entry is enabled.
    EXPECT_FALSE(popups.shown().back().entries[1].submenu[1].enabled);

    // The layer menu: three layers, layer 2's entry disabled, layer wording.
    plug->setParameter(kLayer1LinkGrp + 1, 1.0f);
    ASSERT_EQ(click(kLayer2Pan, kRButton, true), 1);
    const auto& layerMenu = popups.shown().back().entries;
    EXPECT_EQ(titles(layerMenu[0].submenu),
              (Titles{"To layer", "To all link group layers", "To all layers"}));
    // The list follows the layer count of 3 set at the top, unlike the part list with its fixed 16
    // entries; entry 1 is the clicked layer 2.
    EXPECT_EQ(titles(layerMenu[0].submenu[0].submenu), (Titles{"Layer 1", "Layer 2", "Layer 3"}));
    EXPECT_FALSE(layerMenu[0].submenu[0].submenu[1].enabled);
    EXPECT_TRUE(layerMenu[1].submenu[1].enabled) << "layer 2 is in the group";
    EXPECT_EQ(layerMenu[1].submenu[2].title, "Link all layers");

    // A layer in the group beyond the layer count does not count.
    plug->setParameter(kLayer1LinkGrp + 1, 0.0f);
    // Offset 5 is layer 6, above the count of three. Layer 2 has just been taken out, so the only
    // layer flag this test leaves set belongs to a layer the sound does not use.
    plug->setParameter(kLayer1LinkGrp + 5, 1.0f);
    ASSERT_EQ(click(kLayer2Pan, kRButton, true), 1);
    EXPECT_FALSE(popups.shown().back().entries[0].submenu[1].enabled);
}

// Controller 20 drives a parameter in one part or layer and the same parameter is clicked in
// another. The title of the first learn entry then tells whether the lookup went to the mapped
// column or stayed with the clicked id.
TEST_F(ContextMenuTest, TheLearnEntryAddressesTheColumnAControllerAlreadyDrives) {
    struct Case {
        const char* name;
        const char* partMode;
        const char* layerMode;
        std::int32_t mapped;   // the id controller 20 drives
        std::int32_t clicked;  // the id right-clicked
        std::int32_t layers;
        const char* entry;  // the learn menu's first entry
    };
    // Each mode is set against an "Ignore" row with the same ids, so only the mode can explain the
    // different title. For parts, + 200 is part 5 and + 50 is part 2; for layers, + 336 is layer
    // 4.
    const Case cases[] = {
        {"Part Num: part 5's volume stands for part 2's", "Part Num", "Ignore", kPart1Vol + 200,
         kPart1Vol + 50, 1, "Mapped to MIDI CC#20"},
        {"Part Chan likewise", "Part Chan", "Ignore", kPart1Vol + 200, kPart1Vol + 50, 1,
         "Mapped to MIDI CC#20"},
        {"Ignore: part 2's volume is its own", "Ignore", "Ignore", kPart1Vol + 200, kPart1Vol + 50,
         1, "Learn MIDI CC..."},
        {"Layer Num: layer 4's pan stands for layer 2's", "Ignore", "Layer Num", kLayer1Pan + 336,
         kLayer2Pan, 4, "Mapped to MIDI CC#20"},
        {"Ignore for layers", "Ignore", "Ignore", kLayer1Pan + 336, kLayer2Pan, 4,
         "Learn MIDI CC..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, mappings of earlier rows could still answer for the clicked id.
        clearMap();
        mapController(20, c.mapped);
        preferences().setString("Part Param CC Chan", c.partMode);
        preferences().setString("Layer Param CC Chan", c.layerMode);
        plug->readPreferences();
        // The layer rows use four layers, as a one-layer sound would show the bare learn menu and
        // not the three entries expected below.
        setLayerCount(c.layers);

        ASSERT_EQ(click(c.clicked, kRButton, true), 1);
        const auto& menu = popups.shown().back().entries;
        ASSERT_EQ(menu.size(), 3u);
        EXPECT_EQ(menu[2].title, "MIDI learn");
        ASSERT_FALSE(menu[2].submenu.empty());
        EXPECT_EQ(menu[2].submenu[0].title, c.entry);
        // The learn command starts from the id clicked.
        EXPECT_EQ(Access::menuTag(*editor), c.clicked);
    }
}

// The controller is mapped to the slot parameter, but the click lands on an algorithm's own tag.
// The menu must find the mapping through the slot while the editor keeps the clicked tag. The
// learn menu is the whole pop-up here, not a submenu.
TEST_F(ContextMenuTest, AnInsertEffectParameterLearnsItsSlot) {
    mapController(21, kFXInsertFXParam3);
    ASSERT_EQ(click(kIFXAlgo2Param3, kRButton, true), 1);
    EXPECT_EQ(titles(popups.shown().back().entries),
              (Titles{"Mapped to MIDI CC#21", "-", "Relearn MIDI CC...", "Unlearn MIDI CC"}));
    EXPECT_EQ(Access::menuTag(*editor), kIFXAlgo2Param3);
}

TEST(PlugEdInsertFXSlots, AlgorithmTagsMapToTheirSlotAndOtherTagsStay) {
    EXPECT_EQ(PlugEd::mapInsertFXTagToParam(kIFXAlgo2Param3), kFXInsertFXParam3);
    EXPECT_EQ(PlugEd::mapInsertFXTagToParam(kFXInsertFXParam3), kFXInsertFXParam3);
    // A tag outside the insert-effect blocks comes back unchanged; the literal also pins the id
    // itself.
    EXPECT_EQ(PlugEd::mapInsertFXTagToParam(kLayer1UseLayer), 1281);
    // No algorithm has more than the 32 slots: every tag of both blocks has one.
    for (std::int32_t tag = kIFXAlgo1Param1; tag <= kSIFXAlgo40Param32; ++tag) {
        const std::int32_t slot = PlugEd::mapInsertFXTagToParam(tag);
        // Offsets 0 to 800 from kIFXAlgo1Param1 belong to the performance block and must land in
        // its 32 slots; from offset 801 on, the slots start at kSFXInsertFXParam1.
        const bool performance = tag < kIFXAlgo1Param1 + 801;
        const std::int32_t first = performance ? kFXInsertFXParam1 : kSFXInsertFXParam1;
        EXPECT_TRUE(slot >= first && slot < first + 32) << tag;
    }
}

// Answer and link flag are checked for both modifiers: with the setting on, Alt must have lost the
// toggle as well as Shift gained it.
TEST_F(ContextMenuTest, TheProToolsSettingMovesTheLinkToggleToShift) {
    preferences().setString("ProTools Opt/Shift", "On");
    editor->applyUiPreferences();
    EXPECT_EQ(click(kPart3Vol, kLButton | kAlt, true), 0);
    EXPECT_FALSE(plug->isParamLinked(kPart3Vol));
    EXPECT_EQ(click(kPart3Vol, kLButton | kShift, true), 1);
    EXPECT_TRUE(plug->isParamLinked(kPart3Vol));
}

TEST_F(ContextMenuTest, AClosedEditorAnswersNothing) {
    editor->close();
    // Counted after closing, so the last check shows that neither click opened a pop-up.
    const std::size_t before = popups.shown().size();
    EXPECT_EQ(click(kPart3Vol, kRButton, true), 0);
    EXPECT_EQ(click(kPart3Vol, kLButton | kAlt, true), 0);
    EXPECT_FALSE(plug->isParamLinked(kPart3Vol));
    EXPECT_EQ(popups.shown().size(), before);
}

// While the pop-up is shown, the learn menu hangs in it as the "MIDI learn" submenu; once the
// click returns, the editor's own menu must no longer hold that entry.
TEST_F(ContextMenuTest, TheFramesLearnMenuIsNotLeftInsideAContextMenu) {
    ASSERT_EQ(click(kPart3Vol, kRButton, true), 1);
    COptionMenu* menu = Access::partParamMenu(*editor);
    ASSERT_NE(menu, nullptr);
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i)
        EXPECT_NE(menu->getEntry(i)->getTitle(), "MIDI learn");
    // The frame deletes its views itself, whatever entries still refer to them.
    editor->close();
}

}  // namespace
}  // namespace pagestest
