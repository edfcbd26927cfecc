// The keyboard's layout elements (built through the editor's createControl) and the popup menus
// afterBuild adds to the frame.

#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "BuiltMenus.h"
#include "KeyboardEditorFixture.h"
#include "LayoutViews.h"
#include "PlugEdAccess.h"
#include "faces/CGViewContainer.h"
#include "faces/iControl.h"
#include "framework/Elements.h"
#include "keyboard/pages/KeyboardFocusParams.h"
#include "keyboard/pages/ParluneTable.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "platform/Resources.h"
#include "rack/pages/RackFocusParams.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/Keyboard.h"
#include "widgets/nDarken.h"
#include "widgets/nToolTips.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;

// The elements built one by one on a frame of the test's own, with no layout behind them.
class KeyboardElementsTest : public ElementsOnOwnFrame<KeyboardEditorTest, Access> {};

// The lambda in a case checks the view just built and returns the pointer the editor recorded for
// it; the two section containers and the dump overlay have no recorded slot checked here, so their
// lambdas return the view they were given.
TEST_F(KeyboardElementsTest, EachKeyboardElementBuildsItsViewInAnyLetterCaseAndIsRecorded) {
    DevicePlug* model = plug.get();
    TrueTypeFont* font = elementFont();
    // Shared by both sound tables. A view of another type comes back null from the cast, and the
    // early return keeps the checks below from dereferencing it.
    const auto soundTable = [&](CView* view) {
        auto* t = as<PatchTable>(view);
        if (!t) return;
        EXPECT_EQ(t->getMaxRowCount(), 128);  // room for every slot of a bank
        EXPECT_EQ(t->getPlug(), model);
    };
    const auto layerCount = [&](CView* view) {
        auto* t = as<nToolTips>(view);
        if (!t) return;
        EXPECT_FALSE(t->getShowIcon());
        EXPECT_FALSE(t->getBoxed());
    };
    // Used for plain containers, where transparency is the one property worth checking. The null
    // test guards the check, and the view is handed straight back because there is no editor slot
    // to compare.
    const auto seeThrough = [](CView* view) {
        auto* container = as<CGViewContainer>(view);
        if (container) {
            EXPECT_TRUE(container->getTransparency());
        }
        return view;
    };
    // Names are spelled in mixed letter case on purpose. "SoundTable" and "soundtable" differ in
    // case and in tag, so the tag has to decide between the FLS and RAM slot; "LayerCount" and
    // "LAYERCOUNT" work the same way.
    const std::vector<Case> cases = {
        {"drumkittable", CRect(0, 25, 852, 609), kGUIDrumKitTable,
         [&](CView* v) {
             auto* t = as<DrumKitTable>(v);
             if (t) {
                 EXPECT_EQ(t->getPlug(), model);
                 EXPECT_EQ(t->getFont(), font);
             }
             return Access::drumKitTable(*editor);
         }},
        {"LAYERTABLE", CRect(0, 25, 418, 246), kGUILayerTable,
         [&](CView* v) {
             auto* t = as<TobraceTable>(v);
             if (t) {
                 // The cast above would also accept a plain TobraceTable. Comparing typeid of the
                 // dereferenced pointer looks at the dynamic type, so this passes for exactly the
                 // keyboard's own ParluneTable.
                 EXPECT_EQ(typeid(*t), typeid(parlune::ParluneTable));
                 EXPECT_EQ(t->getMaxRowCount(), 16);
                 EXPECT_EQ(t->getSelectionMode(), 2);
                 EXPECT_EQ(t->getParamStride(), 112);
                 EXPECT_EQ(t->getSelectionTag(), kGUISelectedLayer);
                 EXPECT_EQ(t->getPlug(), model);
             }
             return Access::layerTable(*editor);
         }},
        {"SoundTable", CRect(0, 25, 418, 735), kGUIFLSSoundTable,
         [&](CView* v) {
             soundTable(v);
             return Access::flsSoundTable(*editor);
         }},
        {"soundtable", CRect(0, 25, 418, 735), kGUIRAMSoundTable,
         [&](CView* v) {
             soundTable(v);
             return Access::ramSoundTable(*editor);
         }},
        {"LayerCount", CRect(318, 2, 418, 28), kGUIFLSLayerCount,
         [&](CView* v) {
             layerCount(v);
             return Access::flsLayerCountDisplay(*editor);
         }},
        {"LAYERCOUNT", CRect(318, 2, 418, 28), kGUIRAMLayerCount,
         [&](CView* v) {
             layerCount(v);
             return Access::ramLayerCountDisplay(*editor);
         }},
        {"keyboard", CRect(117, 8, 1067, 104), kGUIKeyboard,
         [&](CView* v) {
             auto* k = as<Keyboard>(v);
             if (k) {
                 // The keyboard widget hands back its model as a PlugBase pointer, so the expected
                 // side is brought to that same type before the two are compared.
                 EXPECT_EQ(k->getPlug(), static_cast<PlugBase*>(plug.get()));
             }
             return Access::keyboard(*editor);
         }},
        {"dumpoverlay", CRect(0, 32, 1184, 828), kDumpInProgress,
         [&](CView* v) {
             auto* o = as<nBypassOverlay>(v);
             if (o) {
                 EXPECT_EQ(o->getText(), "DUMP IN PROGRESS...");
                 EXPECT_EQ(o->getTextColour(), 0xff4ca0dfu);
                 EXPECT_FALSE(o->isClickThrough());
             }
             return v;
         }},
        {"LayerEditControlSection", CRect(16, 245, 868, 659), -1, seeThrough},
        {"insertfxcontrolsection", CRect(0, 138, 284, 796), -1, seeThrough},
    };
    // A fatal assertion inside a helper ends just that helper. This wrapper ends the test as well,
    // so the slot checks below don't run on elements that failed to build.
    ASSERT_NO_FATAL_FAILURE(buildEach(cases));
    // Each sound table and layer-count display went to its own slot: the later build of the
    // other tag replaced nothing.
    EXPECT_NE(Access::flsSoundTable(*editor), Access::ramSoundTable(*editor));
    // The FLS views are built before the RAM ones, so theirs are the slots a later build could
    // have overwritten. Reading their tags back shows that they still hold the first view.
    EXPECT_EQ(tagOf(Access::flsSoundTable(*editor)), kGUIFLSSoundTable);
    EXPECT_EQ(tagOf(Access::flsLayerCountDisplay(*editor)), kGUIFLSLayerCount);
}

// The FLS tag is the one that is recognised, and the rest falls through to RAM. Both -1, as an
// element without a tag might carry, and an unrelated 12 must end up there.
TEST_F(KeyboardElementsTest, ASoundTableOrLayerCountWithAnyOtherTagIsTheRamOne) {
    CView* table = build("SoundTable", CRect(0, 25, 418, 735), -1);
    CView* count = build("LayerCount", CRect(0, 2, 100, 28), 12);
    EXPECT_EQ(Access::ramSoundTable(*editor), table);
    EXPECT_EQ(Access::ramLayerCountDisplay(*editor), count);
    // Nothing was built with an FLS tag and no layout was loaded, so these slots must still be
    // null. A value here would mean that one view had been recorded twice.
    EXPECT_EQ(Access::flsSoundTable(*editor), nullptr);
    EXPECT_EQ(Access::flsLayerCountDisplay(*editor), nullptr);
}

TEST_F(KeyboardElementsTest, TheRacksOwnElementsAreNotKeyboardElements) {
    // A null result means that neither the keyboard editor nor the framework below it knows the
    // name. The trace adds the name to a failure, since the loop shares one check.
    for (const char* name : {"PartTable", "PartEditTable", "PerfEditKitTable",
                             "PartEditControlSection", "BankTable", "PerfTable"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(build(name, CRect(0, 0, 100, 100), -1), nullptr);
    }
    EXPECT_EQ(Access::drumKitTable(*editor), nullptr);
    // The framework still answers its own elements.
    CView* resizeBox = build("nResizeBox", CRect(1166, 810, 1184, 828), -1);
    // Has to be fatal, because the next check calls through the pointer.
    ASSERT_NE(resizeBox, nullptr);
    EXPECT_TRUE(resizeBox->isTypeOf("nResizeBox"));
}

// ---- The menus made after the build ------------------------------------------------------------

// The keyboard's model made again over its resources with the factory banks replaced.
class KeyboardMenusTest : public RemadeModelTest<KeyboardEditorTest, kKeyboardEditorProduct> {
protected:
    // Swaps a single resource, the factory bank text, and makes the model again from the result.
    // The tests call it before open(), so that the menus are built from the new banks; the text
    // may also be something that doesn't parse.
    void remakeModelWithFactoryBanks(const char* json) {
        remakeModel({{"vexafactorybanks", json}});
    }
};

// The shipped layout builds every keyboard element once: the two sound tables and layer-count
// displays land in their own slots by tag.
TEST_F(KeyboardMenusTest, TheLayoutRecordsEachKeyboardElementInItsSlot) {
    ASSERT_TRUE(open());
    EXPECT_EQ(tagOf(Access::flsSoundTable(*editor)), kGUIFLSSoundTable);
    EXPECT_EQ(tagOf(Access::ramSoundTable(*editor)), kGUIRAMSoundTable);
    EXPECT_EQ(tagOf(Access::flsLayerCountDisplay(*editor)), kGUIFLSLayerCount);
    EXPECT_EQ(tagOf(Access::ramLayerCountDisplay(*editor)), kGUIRAMLayerCount);
    EXPECT_EQ(tagOf(Access::drumKitTable(*editor)), kGUIDrumKitTable);
    EXPECT_EQ(tagOf(Access::layerTable(*editor)), kGUILayerTable);
    EXPECT_NE(Access::keyboard(*editor), nullptr);
    // Closing must null the recorded pointers, or later code could reach views of a frame that is
    // gone. One sound table, one layer count and the layer table are sampled for this.
    editor->close();
    EXPECT_EQ(Access::flsSoundTable(*editor), nullptr);
    EXPECT_EQ(Access::ramLayerCountDisplay(*editor), nullptr);
    EXPECT_EQ(Access::layerTable(*editor), nullptr);
}

TEST_F(KeyboardMenusTest, TheFocusMenuListsTheWaveformTagFirstThenTheLayerOneIds) {
    ASSERT_TRUE(open());
    COptionMenu* menu = Access::focusLayerParamMenu(*editor);
    expectHiddenInFrame(*editor, menu, kFocusLayerParamMenu);
    // Fatal because the last loop of this test uses the entry count as an index into
    // kFocusLayerParams.
    ASSERT_EQ(menu->getNbEntries(), 111);
    // The keyboard's layer ids are the rack's moved down by 815; the waveform goes through the
    // keyboard's own waveform tag.
    EXPECT_EQ(parlune::kFocusLayerParams[0], 3618);
    // Starts at 1 because the waveform at index 0 doesn't follow the shift. For the others, a rack
    // id of 4000 would have to appear here as 3185.
    for (std::size_t i = 1; i < std::size(parlune::kFocusLayerParams); ++i)
        EXPECT_EQ(parlune::kFocusLayerParams[i], tobrace::kFocusLayerParams[i] - 815) << i;
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i) {
        // The buffer starts out as an empty string, so a name call that wrote nothing would give a
        // clean mismatch instead of stray characters. Entry i must carry the name of id i: the
        // menu and the id list are tied together by position alone.
        char name[64] = "";
        plug->getParameterName(parlune::kFocusLayerParams[i], name, sizeof name);
        EXPECT_EQ(menu->getEntry(i)->getTitle(), name) << i;
    }
}

TEST_F(KeyboardMenusTest, SixEmptyMenusFollowTheFocusMenuInTheFrameAndNoPartMenuIsMade) {
    ASSERT_TRUE(open());
    // The order of this table matters, since the loop below also checks the position of the menus
    // in the frame. Inserting or moving a menu in the editor means changing the same place here.
    const struct {
        COptionMenu* menu;
        std::int32_t tag;
    } menus[] = {
        {Access::layerParamMenu(*editor), kLayerParamMenu},
        {Access::layerSectionParamMenu(*editor), kLayerSectionParamMenu},
        {Access::layerMenu(*editor), kLayerMenu},
        {Access::fxModDestMenu(*editor), kKFXModDest},
        {Access::sfxModDestMenu(*editor), kSFXModDest},
        {Access::selectedLayerMenu(*editor), kGUISelectedLayer},
    };
    CFrame* frame = editor->getFrame();
    // Becomes the frame index of the focus menu and stays -1 if that menu isn't in the frame, in
    // which case the assertion after the search stops the test before any index is derived from
    // it.
    std::int32_t previous = -1;
    for (std::int32_t i = 0; i < frame->getNbViews(); ++i)
        if (frame->getView(i) == Access::focusLayerParamMenu(*editor)) previous = i;
    ASSERT_GE(previous, 0);
    for (const auto& m : menus) {
        SCOPED_TRACE(m.tag);
        expectHiddenInFrame(*editor, m.menu, m.tag);
        EXPECT_EQ(m.menu->getNbEntries(), 0);
        // In this order, right after the focus menu.
        EXPECT_EQ(frame->getView(previous + 1), static_cast<CView*>(m.menu));
        // Moves the expected position along. With the focus menu at index 5, the six menus must
        // sit at 6 to 11, and a foreign view between them would make the checks from there on
        // fail.
        ++previous;
    }
}

TEST_F(KeyboardMenusTest, TheWaveformMenusFirstCategoryIsEveryLayersRememberedSubmenu) {
    ASSERT_TRUE(open());
    CJSONMenu* waves = Access::waveformMenu(*editor);
    expectHiddenInFrame(*editor, waves, kWaveformMenu);
    ASSERT_GT(waves->getNbEntries(), 0);
    // The menu is nested two levels deep: its first entry opens a group, and the first entry of
    // that group opens the category looked for.
    COptionMenu* group = waves->getEntry(0)->getSubmenu();
    ASSERT_NE(group, nullptr);
    COptionMenu* firstCategory = group->getEntry(0)->getSubmenu();
    ASSERT_NE(firstCategory, nullptr);
    // The remembered submenus are compared by pointer, so they must be the very submenu in the
    // menu tree and not a copy with the same entries.
    for (COptionMenu* remembered : Access::lastWaveSubMenu(*editor))
        EXPECT_EQ(remembered, firstCategory);
}

TEST_F(KeyboardMenusTest, TheUserBankSubmenusAreFls001AndRam002OfEachKindUntilClose) {
    ASSERT_TRUE(open());
    // These are references to the editor's own containers, not copies. The loop after close()
    // reads through them again, and a copy would still hold the old pointers there.
    const auto& sounds = Access::userBankSoundMenus(*editor);
    const auto& drumKeys = Access::userBankDrumKeyMenus(*editor);
    // The sizes are fatal checks because the loop below indexes both containers with 0 and 1.
    // Index 0 is the flash bank and index 1 the RAM bank.
    ASSERT_EQ(sounds.size(), 2u);
    ASSERT_EQ(drumKeys.size(), 2u);
    const char* names[] = {"FLS001", "RAM002"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        for (const CJSONMenu* menu : {sounds[i], drumKeys[i]}) {
            ASSERT_NE(menu, nullptr);
            ASSERT_NE(menu->getJSONNode(), nullptr);
            // The node's own key is the bank name. EXPECT_STREQ compares the characters, where a
            // plain comparison would compare two addresses.
            EXPECT_STREQ(menu->getJSONNode()->string, names[i]);
            EXPECT_EQ(menu->getNbEntries(), 0);
        }
        EXPECT_EQ(sounds[i]->getTag(), kSoundMenu);
        EXPECT_EQ(drumKeys[i]->getTag(), kSoundDrumKeyMenu);
        // Two separate trees: filling one kind leaves the other alone.
        EXPECT_NE(sounds[i]->getJSONNode(), drumKeys[i]->getJSONNode());
    }
    editor->close();
    for (const auto* menus : {&sounds, &drumKeys})
        for (const CJSONMenu* menu : *menus) EXPECT_EQ(menu, nullptr);
}

// A bank tree with kits, plain sounds and the edit-kit bank in another letter case: the kit
// request menu lists its three fixed items, a separator, then the banks that hold kits except
// "prf010"; the drum-key sound menu lists the banks' plain sounds, and the first bank holding a
// sound numbered 11 is every drum key's remembered submenu.
TEST_F(KeyboardMenusTest, FactoryBanksGiveTheKitRequestAndDrumKeyMenus) {
    // A sound is either a bare program number or an object with progNum and isDrumKit. "Strings"
    // has the flag set to false and so counts as a plain sound, just like "Bass"; "kits01" mixes
    // both kinds, which puts it in both menus.
    remakeModelWithFactoryBanks(R"({
        "kits01": {"Kit A": {"progNum": 4, "isDrumKit": true}, "Bass": 2},
        "snd002": {"Piano": 11, "Strings": {"progNum": 12, "isDrumKit": false}},
        "PRF010": {"Edit Kit": {"progNum": 0, "isDrumKit": true}, "Lead": 11},
        "kits03": {"Kit B": {"progNum": 7, "isDrumKit": true}}
    })");
    ASSERT_TRUE(open());
    COptionMenu* kits = Access::kitRequestMenu(*editor);
    expectHiddenInFrame(*editor, kits, kKitRequestMenu);
    // A trailing ">" stands for an entry with a submenu. "snd002" is missing because it holds no
    // kit, and "PRF010" because the exclusion of the edit-kit bank ignores letter case.
    EXPECT_EQ(entriesOf(kits),
              (std::vector<std::string>{"SongEditKit", "RthmEditKit", "Use Bank/Prog", "-",
                                        "kits01>", "kits03>"}));
    // Index 4 is "kits01", right behind the three fixed items and the separator. Its submenu
    // leaves out "Bass", which isn't a kit, and writes program 4 with three digits.
    COptionMenu* kitSub = kits->getEntry(4)->getSubmenu();
    EXPECT_EQ(kitSub->getTag(), kKitRequestSubMenu);
    EXPECT_EQ(entriesOf(kitSub), (std::vector<std::string>{"004 : Kit A"}));

    CJSONMenu* drumKeys = Access::soundDrumKeyMenu(*editor);
    expectHiddenInFrame(*editor, drumKeys, kSoundDrumKeyMenu);
    // The flash and RAM banks lead, then the factory banks.
    EXPECT_EQ(entriesOf(drumKeys),
              (std::vector<std::string>{"FLS001>", "RAM002>", "kits01>", "snd002>", "PRF010>"}));
    // Index 3 is "snd002", after FLS001, RAM002 and "kits01". "kits03" has no entry in this menu
    // since a kit is all it holds, while "PRF010" stays because of "Lead": its exclusion applies
    // to the kit menu alone.
    COptionMenu* snd = drumKeys->getEntry(3)->getSubmenu();
    EXPECT_EQ(entriesOf(snd), (std::vector<std::string>{"011 : Piano", "012 : Strings"}));
    // "Lead" in "PRF010" is numbered 11 too, but "snd002" comes earlier in the bank order and
    // wins.
    for (COptionMenu* remembered : Access::lastSoundDrumKeySubMenu(*editor))
        EXPECT_EQ(remembered, snd);
}

TEST_F(KeyboardMenusTest, WithoutFactoryBanksTheKitMenuHoldsOnlyItsFixedItems) {
    // Text that doesn't parse must act like an empty set of banks: the editor still opens, and the
    // menus keep the entries that don't come from the factory list.
    remakeModelWithFactoryBanks("not json");
    ASSERT_TRUE(open());
    EXPECT_EQ(entriesOf(Access::kitRequestMenu(*editor)),
              (std::vector<std::string>{"SongEditKit", "RthmEditKit", "Use Bank/Prog", "-"}));
    EXPECT_EQ(entriesOf(Access::soundDrumKeyMenu(*editor)),
              (std::vector<std::string>{"FLS001>", "RAM002>"}));
    // No bank holds a sound numbered 11 here, so there is nothing to remember. Code that uses
    // these pointers has to expect null.
    for (COptionMenu* remembered : Access::lastSoundDrumKeySubMenu(*editor))
        EXPECT_EQ(remembered, nullptr);
}

}  // namespace
}  // namespace pagestest
