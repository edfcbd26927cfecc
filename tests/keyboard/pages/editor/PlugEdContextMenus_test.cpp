// Modifier and right clicks on the keyboard editor's parameters: which clicks toggle a layer link,
// which open the layer context menu, the framework's MIDI-learn menu or nothing, what the menus
// hold and which id their MIDI-learn entry addresses.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ContextMenuProbe.h"
#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "editor/EditorGlobals.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;
// keyboardLayer counts layers from 1 and moves a layer 1 id by 112 for each further layer, so this
// is kLayer1Vol + 112 and kLayer3Vol below is kLayer1Vol + 224.
constexpr std::int32_t kLayer2Vol = keyboardLayer(2, kLayer1Vol);
constexpr std::int32_t kLayer3Vol = keyboardLayer(3, kLayer1Vol);
constexpr std::int32_t kLayer5Vol = keyboardLayer(5, kLayer1Vol);
constexpr std::int32_t kLayer3Enable = keyboardLayer(3, kLayer1Enable);
// The waveform tags lie next to each other, one per layer, so the step to layer 2 is 1 here and
// not the 112 of the layer parameters.
constexpr std::int32_t kLayer2Waveform = kLayer1Waveform + 1;
constexpr std::int32_t kKIFXAlgo2Param3 = 3742;
constexpr std::int32_t kSIFXAlgo1Param1 = 4529;

using KeyboardContextMenus = ContextMenuFixture<KeyboardEditorTest>;

// Each row gives the state before the click and everything expected after it. In this table answer
// 1 goes with a toggled link or a pop-up, and answer 0 goes with neither.
TEST_F(KeyboardContextMenus, ClicksGiveTheirAnswerMenuAndLinkFlag) {
    const Titles none;
    const Titles learnOnly{"Learn MIDI CC..."};
    // The layer count and the learn face belong to the case because the same right click on layer
    // 3's volume gives three entries with four layers, two without the learn face, and the bare
    // learn menu with one layer.
    struct Case {
        const char* name;
        std::int32_t tag;
        std::int32_t buttons;
        std::int32_t layers;
        bool linked;  // the tag's link flag before
        bool learnable;
        std::int32_t answer;
        Titles menu;  // the top entries of the pop-up; none: no pop-up
        bool linkedAfter;
    };
    // Neighbouring rows differ in few fields, to show which one decides. Alt toggles layer 3's
    // volume even in a one-layer sound, so the layer count matters for the menu but not for the
    // toggle. The enable switch gets no Copy or Link even with four layers, and a waveform gets no
    // MIDI learn entry even when its control has the learn face.
    const Case cases[] = {
        {"Alt on layer 3 volume toggles its link", kLayer3Vol, kLButton | kAlt, 1, false, true, 1,
         none, true},
        {"... and back", kLayer3Vol, kLButton | kAlt, 4, true, true, 1, none, false},
        {"Alt on layer 3 enable does nothing", kLayer3Enable, kLButton | kAlt, 4, false, true, 0,
         none, false},
        {"Alt + right on layer 3 enable: the framework's learn menu", kLayer3Enable,
         kRButton | kAlt, 4, false, true, 1, learnOnly, false},
        {"... whatever the layer count", kLayer3Enable, kRButton | kAlt, 1, false, true, 1,
         learnOnly, false},
        {"right on layer 3 volume of four layers", kLayer3Vol, kRButton, 4, false, true, 1,
         Titles{"Copy", "Link", "MIDI learn"}, false},
        {"left + Apple on a linked layer 3 volume", kLayer3Vol, kLButton | kApple, 4, true, true, 1,
         Titles{"Copy", "Unlink", "MIDI learn"}, true},
        {"right on a control without the learn face", kLayer3Vol, kRButton, 4, false, false, 1,
         Titles{"Copy", "Link"}, false},
        {"left alone", kLayer3Vol, kLButton, 4, false, true, 0, none, false},
        {"right on a layer parameter of a one-layer sound", kLayer3Vol, kRButton, 1, false, true, 1,
         learnOnly, false},
        {"right on layer 2's waveform of a two-layer sound", kLayer2Waveform, kRButton, 2, false,
         true, 1, Titles{"Copy", "Link"}, false},
        {"Alt on a waveform toggles its link", kLayer2Waveform, kLButton | kAlt, 1, false, true, 1,
         none, true},
        {"right on the pitch bend", kPitchBend, kRButton, 4, false, true, 0, none, false},
        {"right on the last controller fader", kCtrl4, kRButton, 4, false, true, 0, none, false},
        {"right on a kit insert-effect parameter", kKIFXAlgo2Param3, kRButton, 1, false, true, 1,
         learnOnly, false},
        {"... without the learn face", kKIFXAlgo2Param3, kRButton, 1, false, false, 0, none, false},
    };
    for (const Case& c : cases) {
        // The rows share one loop, so the trace names the failing row.
        SCOPED_TRACE(c.name);
        expectClick(c.tag, c.buttons, c.layers, c.linked, c.learnable, c.answer, c.menu,
                    c.linkedAfter);
    }
}

// Follows the layer menu down to its leaves in a three-layer sound, first with the clicked layer
// in the link group, then with a group that has no member among the three layers.
TEST_F(KeyboardContextMenus, TheCopyAndLinkSubmenusNameTheLayers) {
    setLayerCount(3);
    // The link group switches are counted from 0, so + 1 puts layer 2 in the group.
    plug->setParameter(kLayer1LinkGrp + 1, 1.0f);
    ASSERT_EQ(click(kLayer2Vol, kRButton), 1);
    // The click leaves the parameter and the section behind for the copy or link command that
    // follows. Section -1 marks the menu as a parameter's own.
    EXPECT_EQ(Access::contextParam(*editor), kLayer2Vol);
    EXPECT_EQ(Access::layerSection(*editor), -1);
    const auto& menu = popups.shown().back().entries;
    // Stops here on a wrong size, since the lines below index the entries.
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(titles(menu[0].submenu),
              (Titles{"To layer", "To all link group layers", "To all layers"}));
    EXPECT_EQ(titles(menu[0].submenu[0].submenu), (Titles{"Layer 1", "Layer 2", "Layer 3"}));
    // Reads Copy, then "To layer", then its second entry: a layer cannot be copied onto itself, so
    // layer 2 is listed but disabled.
    EXPECT_FALSE(menu[0].submenu[0].submenu[1].enabled) << "the layer clicked";
    EXPECT_TRUE(menu[0].submenu[1].enabled) << "layer 2 is in the group";
    EXPECT_EQ(titles(menu[1].submenu),
              (Titles{"Link", "Link all link group layers", "Link all layers"}));
    EXPECT_TRUE(menu[1].submenu[1].enabled);

    // A layer in the group beyond the layer count does not count.
    plug->setParameter(kLayer1LinkGrp + 1, 0.0f);
    // Offset 5 is layer 6 while the sound has three layers, so the group has a member but none
    // that a command could reach. Both group entries must then be disabled, in the Copy and in the
    // Link submenu.
    plug->setParameter(kLayer1LinkGrp + 5, 1.0f);
    // The entries are built for each click, so the changed group shows up only in a new pop-up,
    // which is read through back() again.
    ASSERT_EQ(click(kLayer2Vol, kRButton), 1);
    EXPECT_FALSE(popups.shown().back().entries[0].submenu[1].enabled);
    EXPECT_FALSE(popups.shown().back().entries[1].submenu[1].enabled);
}

// Controller 20 is mapped to layer 5's volume and the click lands on layer 2's. The learn entry's
// title follows the id found through the layer mode, while the learn command keeps the id clicked,
// so the two may differ.
TEST_F(KeyboardContextMenus, TheLearnEntryAddressesTheColumnAControllerAlreadyDrives) {
    struct Case {
        const char* name;
        const char* layerMode;
        std::int32_t layers;
        const char* entry;  // the learn menu's first entry
    };
    const Case cases[] = {
        {"Layer Num: layer 5's volume stands for layer 2's", "Layer Num", 4,
         "Mapped to MIDI CC#20"},
        {"Ignore: layer 2's volume is its own", "Ignore", 4, "Learn MIDI CC..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows map the same controller, so each starts from an empty map.
        clearMap();
        mapController(20, kLayer5Vol);
        // The preference has to be written before readPreferences, or the plug-in would go on with
        // the mode of the row before.
        preferences().setString("Layer Param CC Chan", c.layerMode);
        plug->readPreferences();
        setLayerCount(c.layers);

        ASSERT_EQ(click(kLayer2Vol, kRButton), 1);
        const auto& menu = popups.shown().back().entries;
        ASSERT_EQ(menu.size(), 3u);
        EXPECT_EQ(menu[2].title, "MIDI learn");
        // Guards the index into the learn submenu on the next line.
        ASSERT_FALSE(menu[2].submenu.empty());
        EXPECT_EQ(menu[2].submenu[0].title, c.entry);
        // The learn command starts from the id clicked.
        EXPECT_EQ(Access::learnMenuTag(*editor), kLayer2Vol);
    }
}

// An algorithm parameter's learn menu is its slot's: the kit's second algorithm starts after the
// first one's 12 parameters, so 3742 is its third parameter (slot 428); the sound's first
// algorithm parameter is slot 2269.
TEST_F(KeyboardContextMenus, AnInsertEffectParameterLearnsItsSlot) {
    struct Case {
        std::int32_t tag;
        std::int32_t slot;
        std::int32_t controller;
    };
    // Both effect blocks are covered, one parameter from the kit's and one from the sound's, with
    // different controllers so that a title cannot match by a leftover mapping.
    for (const Case& c : {Case{kKIFXAlgo2Param3, kKFXInsertFXParam3, 21},
                          Case{kSIFXAlgo1Param1, kSFXInsertFXParam1, 22}}) {
        SCOPED_TRACE(c.tag);
        clearMap();
        // The controller is mapped to the slot and not to the id clicked, so a "Mapped" title
        // proves that the menu looked the slot up.
        mapController(c.controller, c.slot);
        ASSERT_EQ(click(c.tag, kRButton), 1);
        // For the first row the title is "Mapped to MIDI CC#21". The learn entries stand at the
        // top level here, where a layer parameter's menu keeps them in a submenu.
        EXPECT_EQ(titles(popups.shown().back().entries),
                  (Titles{"Mapped to MIDI CC#" + std::to_string(c.controller), "-",
                          "Relearn MIDI CC...", "Unlearn MIDI CC"}));
        // As with layers, the lookup does not change the target: the tag stays 3742 and does not
        // become slot 428.
        EXPECT_EQ(Access::learnMenuTag(*editor), c.tag);
    }
}

// Both halves matter: Alt has to lose the toggle and Shift has to gain it. The flag is read after
// each click because the answer alone does not show the link.
TEST_F(KeyboardContextMenus, TheProToolsSettingMovesTheLinkToggleToShift) {
    preferences().setString("ProTools Opt/Shift", "On");
    editor->applyUiPreferences();
    EXPECT_EQ(click(kLayer3Vol, kLButton | kAlt), 0);
    EXPECT_FALSE(plug->isParamLinked(kLayer3Vol));
    EXPECT_EQ(click(kLayer3Vol, kLButton | kShift), 1);
    EXPECT_TRUE(plug->isParamLinked(kLayer3Vol));
}

TEST_F(KeyboardContextMenus, AClosedEditorAnswersNothing) {
    // With four layers and an open editor the right click would bring up the full layer menu, so
    // the missing pop-up below comes from closing the editor.
    setLayerCount(4);
    editor->close();
    // Counted after close(), so the comparison covers the two clicks and nothing earlier.
    const std::size_t before = popups.shown().size();
    EXPECT_EQ(click(kLayer3Vol, kRButton), 0);
    EXPECT_EQ(click(kLayer3Vol, kLButton | kAlt), 0);
    EXPECT_EQ(popups.shown().size(), before);
    EXPECT_FALSE(plug->isParamLinked(kLayer3Vol));
}

}  // namespace
}  // namespace pagestest
