// The rack's own layout elements (built through the editor's createControl) and the popup menus
// afterBuild adds to the frame.

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "BuiltMenus.h"
#include "LayoutViews.h"
#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "faces/CGViewContainer.h"
#include "faces/iControl.h"
#include "framework/Elements.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CViewContainer.h"
#include "platform/Resources.h"
#include "rack/RackParamIds.h"
#include "tables/BankTable.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/Keyboard.h"
#include "widgets/nDarken.h"
#include "widgets/nToolTips.h"

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;

// The elements built one by one on a frame of the test's own, with no layout behind them.
class RackElementsTest : public ElementsOnOwnFrame<RackEditorTest, Access> {};

// Each case gives a spelling of the name, a rectangle, a tag (-1 where the element has none) and a
// check. A check inspects the new view and returns the pointer the editor keeps for that element.
// Where the test reads no such pointer, it returns the view it was given.
TEST_F(RackElementsTest, EachProductElementBuildsItsViewInAnyLetterCaseAndIsRecorded) {
    tobrace::Plug* model = plug.get();
    TrueTypeFont* font = elementFont();
    const auto table = [&](CView* view, std::int32_t rows, std::int32_t mode, std::int32_t stride,
                           std::int32_t selectionTag) {
        // A failed cast returns early so that no getter runs on a null table. The cast would also
        // accept a subclass, so the typeid comparison pins the exact class.
        auto* t = as<TobraceTable>(view);
        if (!t) return;
        EXPECT_EQ(typeid(*t), typeid(TobraceTable));
        EXPECT_EQ(t->getMaxRowCount(), rows);
        EXPECT_EQ(t->getSelectionMode(), mode);
        EXPECT_EQ(t->getParamStride(), stride);
        EXPECT_EQ(t->getSelectionTag(), selectionTag);
        EXPECT_EQ(t->getPlug(), model);
        EXPECT_EQ(t->getFont(), font);
    };
    const auto patchTable = [&](CView* view, std::int32_t rows) {
        auto* t = as<PatchTable>(view);
        if (!t) return;
        EXPECT_EQ(t->getMaxRowCount(), rows);
        EXPECT_EQ(t->getPlug(), static_cast<DevicePlug*>(model));
        EXPECT_EQ(t->getFont(), font);
    };
    // A see-through container of its own size holding one page per part, layer or algorithm
    // (the sections' contents are RackControlSections_test's).
    const auto section = [](int pages) {
        // The count is captured by value because this inner lambda outlives the call to section: a
        // reference to the parameter would dangle by the time buildEach runs the check.
        return [pages](CView* view) {
            auto* container = as<CGViewContainer>(view);
            if (container) {
                EXPECT_TRUE(container->getTransparency());
                EXPECT_EQ(container->getNbViews(), pages);
            }
            return view;
        };
    };
    // The spellings mix lower, upper and camel case on purpose, as the names must match without
    // regard to case. Rectangles are left, top, right, bottom: (0, 25, 852, 413) is 852 wide and
    // 388 high, the size the layout test below expects of the same table.
    const std::vector<Case> cases = {
        {"parttable", CRect(0, 25, 852, 413), kGUIPartTable,
         [&](CView* v) {
             table(v, 16, 0, 50, kGUISelectedPart);
             return Access::partTable(*editor);
         }},
        {"PARTEDITTABLE", CRect(0, 25, 208, 413), kGUIPartEditTable,
         [&](CView* v) {
             // Same row limit, stride and selection tag as the part table; the selection mode (2
             // instead of 0) is what tells the two apart here.
             table(v, 16, 2, 50, kGUISelectedPart);
             return Access::partEditTable(*editor);
         }},
        {"LayerTable", CRect(0, 25, 418, 246), kGUILayerTable,
         [&](CView* v) {
             table(v, 16, 2, 112, kGUISelectedLayer);
             return Access::layerTable(*editor);
         }},
        {"perfEditKitTable", CRect(0, 25, 852, 413), kGUIPerfEditKitTable,
         [&](CView* v) {
             auto* t = as<DrumKitTable>(v);
             // The guard only skips the getters. The recorded pointer is returned even after a
             // failed cast, so the case still runs to its end.
             if (t) {
                 EXPECT_EQ(t->getPlug(), model);
                 EXPECT_EQ(t->getFont(), font);
             }
             return Access::drumKitTable(*editor);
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
             // The performance and sound tables are both PatchTable objects, so the row limit is
             // what distinguishes them: 32 here, 128 for sounds.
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
             return v;
         }},
        {"parteditcontrolsection", CRect(207, 0, 852, 414), -1, section(16)},
        {"LAYEREDITCONTROLSECTION", CRect(16, 245, 868, 659), -1, section(16)},
        {"insertfxcontrolsection", CRect(0, 138, 284, 796), -1, section(40)},
    };
    // The checks hold references to the locals above (model, font and the two table helpers), so
    // they have to run before this function returns.
    buildEach(cases);
}

TEST_F(RackElementsTest, OtherNamesGoToTheFrameworksElementsAndUnknownOnesBuildNothing) {
    CView* resizeBox = build("nResizeBox", CRect(1166, 810, 1184, 828), -1);
    ASSERT_NE(resizeBox, nullptr);
    EXPECT_TRUE(resizeBox->isTypeOf("nResizeBox"));
    EXPECT_EQ(build("NoSuchElement", CRect(0, 0, 10, 10), -1), nullptr);
    // A null name has to be caught before any string comparison, since comparing a null C string
    // is undefined behaviour.
    EXPECT_EQ(build(nullptr, CRect(0, 0, 10, 10), -1), nullptr);
    // Names that only begin or end like a product element are not that element.
    EXPECT_EQ(build("PartTableX", CRect(0, 0, 10, 10), -1), nullptr);
    // A refused name must leave no trace in the editor either. This holds because nothing earlier
    // in the test builds a real part table.
    EXPECT_EQ(Access::partTable(*editor), nullptr);
}

// ---- The menus made after the build
// --------------------------------------------------------------

COptionMenu* submenuOf(const COptionMenu* menu, const std::string& title) {
    // A null menu ends the loop at once and gives null, so lookups can be nested without a check
    // in between. Titles are compared bare: "FACTORY" finds the entry that entriesOf reports as
    // "FACTORY>". The first match decides, even if that entry has no submenu.
    for (std::int32_t i = 0; menu && i < menu->getNbEntries(); ++i) {
        const CMenuItem* item = menu->getEntry(i);
        if (item->getTitle() == title) return item->getSubmenu();
    }
    return nullptr;
}

using Titles = std::vector<std::string>;

// The rack's resources with some replaced or left out (null data), for a model whose JSON
// trees differ from the shipped ones. The model reads its trees once, when it is made.
class RackMenusTest : public RemadeModelTest<RackEditorTest, kRackEditorProduct> {};

// The expected titles come from the model's own parameter names rather than from literals. The
// first and last entries are compared by name; those in between are only required not to be empty,
// with the count catching a missing or extra one.
TEST_F(RackMenusTest, TheFocusMenusListThePartAndLayerParameterNames) {
    ASSERT_TRUE(open());
    struct Case {
        COptionMenu* menu;
        std::int32_t tag;
        std::size_t count;
        std::int32_t first, last;  // ids of the first and last entry
    };
    const Case cases[] = {
        {Access::focusPartParamMenu(*editor), kFocusPartParamMenu, 47, kPart1MIDIChan,
         kPart1Ctrl4Rcv},
        {Access::focusLayerParamMenu(*editor), kFocusLayerParamMenu, 111, kLayer1Waveform,
         kLayer1VoiceMode},
    };
    const auto nameOf = [&](std::int32_t id) {
        // The buffer starts as an empty string, so if the model writes no name the result is empty
        // rather than uninitialised memory.
        char name[64] = "";
        plug->getParameterName(id, name, sizeof name);
        return std::string(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        expectHiddenInFrame(*editor, c.menu, c.tag);
        const Titles titles = entriesOf(c.menu);
        // This has to be an ASSERT: front() and back() on an empty vector are undefined, and a
        // wrong count must stop the test before they are reached.
        ASSERT_EQ(titles.size(), c.count);
        EXPECT_EQ(titles.front(), nameOf(c.first));
        EXPECT_EQ(titles.back(), nameOf(c.last));
        for (const std::string& title : titles) EXPECT_FALSE(title.empty());
    }
    // The waveform entry is a control tag: it has a name of its own.
    EXPECT_EQ(entriesOf(Access::focusLayerParamMenu(*editor)).front(), "Layer 1 Waveform");
}

TEST_F(RackMenusTest, TheMenusTheHandlersFillStartEmptyAndHidden) {
    ASSERT_TRUE(open());
    // The last menu carries kGUISelectedLayer, the same tag the layer table uses as its selection
    // tag.
    const std::pair<COptionMenu*, std::int32_t> menus[] = {
        {Access::partParamMenu(*editor), kPartParamMenu},
        {Access::partSectionParamMenu(*editor), kPartSectionParamMenu},
        {Access::partEditPageMenu(*editor), kPartEditPageMenu},
        {Access::layerParamMenu(*editor), kLayerParamMenu},
        {Access::layerSectionParamMenu(*editor), kLayerSectionParamMenu},
        {Access::layerMenu(*editor), kLayerMenu},
        {Access::fxModDestMenu(*editor), kFXModDest},
        {Access::sfxModDestMenu(*editor), kSFXModDest},
        {Access::selectedLayerMenu(*editor), kGUISelectedLayer},
    };
    for (const auto& [menu, tag] : menus) {
        SCOPED_TRACE(tag);
        expectHiddenInFrame(*editor, menu, tag);
        // A failed check inside a helper function does not end the calling test, so the pointer is
        // tested again before it is used and the remaining menus still get their turn.
        if (menu) {
            EXPECT_EQ(menu->getNbEntries(), 0);
        }
    }
}

TEST_F(RackMenusTest, TheShippedTreesGiveTheWaveSoundDrumKeyAndKitRequestMenus) {
    ASSERT_TRUE(open());
    // Waveform menu: group, category, wave; every category remembered for every layer.
    CJSONMenu* waves = Access::waveformMenu(*editor);
    expectHiddenInFrame(*editor, waves, kWaveformMenu);
    // Pointer identity, not equal content: the root menu works on the model's own tree and not on
    // a copy.
    EXPECT_EQ(waves->getJSONNode(), plug->wavesTree());
    // entriesOf puts ">" after the title of an entry that opens a submenu, and shows a separator
    // as "-".
    EXPECT_EQ(entriesOf(waves), (Titles{"FACTORY>"}));
    COptionMenu* group = submenuOf(waves, "FACTORY");
    EXPECT_EQ(entriesOf(group), (Titles{"KEYBOARD>"}));
    // submenuOf returns the base menu type, while the JSON node is only reachable through
    // CJSONMenu. A missing group or category also ends up as null here and is stopped by the next
    // line.
    auto* category = dynamic_cast<CJSONMenu*>(submenuOf(group, "KEYBOARD"));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->getTag(), kWaveformMenu);
    EXPECT_STREQ(category->getJSONNode()->string, "KEYBOARD");
    EXPECT_EQ(entriesOf(category), (Titles{"GRAND PIANO"}));
    for (COptionMenu* remembered : Access::lastWaveSubMenu(*editor))
        EXPECT_EQ(remembered, category);

    // Sound menu: every factory bank, kits and empty banks included; the first is every part's.
    CJSONMenu* sounds = Access::soundMenu(*editor);
    expectHiddenInFrame(*editor, sounds, kSoundMenu);
    EXPECT_EQ(entriesOf(sounds), (Titles{"ROM004>", "ROM005>", "GM009>", "prf010>"}));
    // A title is the program number padded to three digits, then " : " and the name, so number 2
    // becomes "002 : Sound 002".
    EXPECT_EQ(entriesOf(submenuOf(sounds, "ROM004")),
              (Titles{"002 : Sound 002", "011 : Sound 011"}));
    EXPECT_EQ(entriesOf(submenuOf(sounds, "ROM005")), (Titles{"116 : Kit 116"}));
    EXPECT_EQ(entriesOf(submenuOf(sounds, "GM009")), Titles{});
    for (COptionMenu* remembered : Access::lastSoundSubMenu(*editor))
        EXPECT_EQ(remembered, submenuOf(sounds, "ROM004"));

    // Kit request menu: the fixed three, then the banks with kits except the edit kit's.
    COptionMenu* kits = Access::kitRequestMenu(*editor);
    expectHiddenInFrame(*editor, kits, kKitRequestMenu);
    // ROM004 holds no kits and GM009 is empty, so neither appears. The edit kit is reached through
    // the fixed first entry instead of through its bank.
    EXPECT_EQ(entriesOf(kits), (Titles{"PerfEditKit", "Use Bank/Prog", "-", "ROM005>"}));
    COptionMenu* kitBank = submenuOf(kits, "ROM005");
    // Unlike the waveform submenus, which share the root's tag, a kit bank has a tag different
    // from its root menu's.
    EXPECT_EQ(kitBank->getTag(), kKitRequestSubMenu);
    EXPECT_EQ(entriesOf(kitBank), (Titles{"116 : Kit 116"}));

    // Drum-key sound menu: only banks with sounds that are not kits; the bank holding sound 11
    // is every key's.
    CJSONMenu* drumKeys = Access::soundDrumKeyMenu(*editor);
    expectHiddenInFrame(*editor, drumKeys, kSoundDrumKeyMenu);
    // ROM005 drops out because its one entry, 116, is a kit, and GM009 because it has no entries
    // at all.
    EXPECT_EQ(entriesOf(drumKeys), (Titles{"ROM004>"}));
    COptionMenu* rom004 = submenuOf(drumKeys, "ROM004");
    ASSERT_NE(rom004, nullptr);
    EXPECT_EQ(rom004->getTag(), kSoundDrumKeyMenu);
    // The same bank gets a separate submenu in each tree. One shared object could not carry both
    // tags, kSoundMenu and kSoundDrumKeyMenu.
    EXPECT_NE(rom004, submenuOf(sounds, "ROM004"));
    for (COptionMenu* remembered : Access::lastSoundDrumKeySubMenu(*editor))
        EXPECT_EQ(remembered, rom004);
}

TEST_F(RackMenusTest, TheUserBankSubmenusAreRam001AndCards96To127HeldAsideOnceEach) {
    ASSERT_TRUE(open());
    auto& soundBanks = Access::userBankSoundMenus(*editor);
    auto& drumKeyBanks = Access::userBankDrumKeyMenus(*editor);
    for (std::int32_t slot = 0; slot < PlugEd::kUserBanks; ++slot) {
        char text[8];
        // Slot 1 gives 95 + 1 = 96 and slot 32 gives 95 + 32 = 127. Slot 0 would give CRD095,
        // which is discarded for RAM001 on the next line. Six characters and the terminator fit
        // the eight bytes.
        std::snprintf(text, sizeof text, "CRD%03d", 95 + slot);  // CRD096 ... CRD127
        const std::string name = slot == 0 ? "RAM001" : text;
        SCOPED_TRACE(name);
        for (auto [menu, tag] : {std::pair{soundBanks[slot], kSoundMenu},
                                 std::pair{drumKeyBanks[slot], kSoundDrumKeyMenu}}) {
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->getTag(), tag);
            ASSERT_NE(menu->getJSONNode(), nullptr);
            EXPECT_STREQ(menu->getJSONNode()->string, name.c_str());
            // An object with a name but no child is an empty bank: the key is in place, and the
            // menu made from it has no entries yet.
            EXPECT_TRUE(cJSON_IsObject(menu->getJSONNode()));
            EXPECT_EQ(menu->getJSONNode()->child, nullptr);
            EXPECT_EQ(menu->getNbEntries(), 0);
            EXPECT_EQ(menu->getNbReference(), 1);  // the editor's only
            EXPECT_EQ(menu->getParentView(), nullptr);
        }
        // Each menu has a node of its own (filling one never shows in the other).
        EXPECT_NE(soundBanks[slot]->getJSONNode(), drumKeyBanks[slot]->getJSONNode());
    }
    // The literal names check both ends of the range without relying on the slot arithmetic used
    // in the loop.
    EXPECT_STREQ(soundBanks[1]->getJSONNode()->string, "CRD096");
    EXPECT_STREQ(soundBanks[32]->getJSONNode()->string, "CRD127");
    // Not in the sound menus until the idle adds the banks the device has.
    for (CJSONMenu* menu : {Access::soundMenu(*editor), Access::soundDrumKeyMenu(*editor)})
        for (const std::string& title : entriesOf(menu))
            EXPECT_TRUE(title.rfind("RAM", 0) != 0 && title.rfind("CRD", 0) != 0) << title;
}

TEST_F(RackMenusTest, CloseLetsTheUserBankSubmenusGoAndAnOpenMakesNewOnes) {
    ASSERT_TRUE(open());
    // An extra reference of the test's own shows what close gives back.
    CJSONMenu* held = Access::userBankSoundMenus(*editor)[0];
    CJSONMenu* heldDrumKey = Access::userBankDrumKeyMenus(*editor)[32];
    // The extra reference raises each count to 2, which keeps the menus alive through close.
    // Without it, the counts below would be read from freed objects. A count of 1 afterwards means
    // that the editor has given up its share.
    held->remember();
    heldDrumKey->remember();
    editor->close();
    EXPECT_EQ(held->getNbReference(), 1);
    EXPECT_EQ(heldDrumKey->getNbReference(), 1);
    // These calls drop the last references, so neither pointer may be used from here on.
    held->forget();
    heldDrumKey->forget();
    // The stored pointers must be cleared as well as released, or the closed editor would keep
    // addresses of menus that are gone.
    for (CJSONMenu* menu : Access::userBankSoundMenus(*editor)) EXPECT_EQ(menu, nullptr);
    for (CJSONMenu* menu : Access::userBankDrumKeyMenus(*editor)) EXPECT_EQ(menu, nullptr);
    for (COptionMenu* menu : Access::lastSoundDrumKeySubMenu(*editor)) EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(Access::kitRequestMenu(*editor), nullptr);

    ASSERT_TRUE(open());
    for (CJSONMenu* menu : Access::userBankSoundMenus(*editor)) {
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getNbReference(), 1);
    }
    // The three fixed entries plus ROM005. A larger number would mean that reopening had added to
    // the old list instead of starting a new one.
    EXPECT_EQ(entriesOf(Access::kitRequestMenu(*editor)).size(), 4u);
}

TEST_F(RackMenusTest, WithoutTreesThereIsNoWaveformMenuAndTheSoundMenusHoldNoFactoryBanks) {
    // Null data leaves the resource out. This has to come before open, because the menus are built
    // from trees the model reads only while it is being made.
    remakeModel({{"vexarackwaves", nullptr}, {"vexarackfactorybanks", nullptr}});
    ASSERT_EQ(plug->wavesTree(), nullptr);
    ASSERT_EQ(plug->factoryBanksTree(), nullptr);
    ASSERT_TRUE(open());
    // The two kinds of menu differ here: without its tree the waveform menu is not made at all,
    // while both sound menus exist but are empty, ready for user banks to be added later.
    EXPECT_EQ(Access::waveformMenu(*editor), nullptr);
    for (COptionMenu* menu : Access::lastWaveSubMenu(*editor)) EXPECT_EQ(menu, nullptr);
    expectHiddenInFrame(*editor, Access::soundMenu(*editor), kSoundMenu);
    expectHiddenInFrame(*editor, Access::soundDrumKeyMenu(*editor), kSoundDrumKeyMenu);
    EXPECT_EQ(entriesOf(Access::soundMenu(*editor)), Titles{});
    EXPECT_EQ(entriesOf(Access::soundDrumKeyMenu(*editor)), Titles{});
    // The separator stays even when no bank follows it.
    EXPECT_EQ(entriesOf(Access::kitRequestMenu(*editor)),
              (Titles{"PerfEditKit", "Use Bank/Prog", "-"}));
    for (COptionMenu* menu : Access::lastSoundSubMenu(*editor)) EXPECT_EQ(menu, nullptr);
    for (COptionMenu* menu : Access::lastSoundDrumKeySubMenu(*editor)) EXPECT_EQ(menu, nullptr);
    // The user banks do not depend on the factory tree.
    for (CJSONMenu* menu : Access::userBankSoundMenus(*editor)) EXPECT_NE(menu, nullptr);
}

// The tree uses both forms of entry: a bare number is a sound, while an object gives its number as
// progNum and says through isDrumKit whether it is a kit.
TEST_F(RackMenusTest, FactoryBanksSortSoundsFromKitsAndTheFirstBankWithSound11IsTheDrumKeys) {
    // Bank "A" has no sound 11, so "B" is the keys' default; "PRF010" is the edit kit's bank
    // in another letter case; malformed banks and sounds are left out.
    remakeModel({{"vexarackfactorybanks", R"({
        "A": {"Sound 003": 3, "Kit 007": {"progNum": 7, "isDrumKit": true}},
        "B": {"Sound 011": 11},
        "C": {"Other 011": 11, "Plain 020": {"progNum": 20, "isDrumKit": false},
              "Text": "12", "No number": {"isDrumKit": true}},
        "KITS": {"Kit 001": {"progNum": 1, "isDrumKit": true},
                 "Kit 002": {"progNum": 2, "isDrumKit": true}},
        "PRF010": {"PerfEditKit": {"progNum": 0, "isDrumKit": true}},
        "Loose": 5
    })"}});
    ASSERT_TRUE(open());
    CJSONMenu* sounds = Access::soundMenu(*editor);
    // "Loose" is missing because its value is a number, not an object of entries. PRF010 is listed
    // here, since only the kit request menu leaves out the edit kit's bank.
    EXPECT_EQ(entriesOf(sounds), (Titles{"A>", "B>", "C>", "KITS>", "PRF010>"}));
    EXPECT_EQ(entriesOf(submenuOf(sounds, "A")), (Titles{"003 : Sound 003", "007 : Kit 007"}));
    // "Text" is dropped because its value is a string, and "No number" because it has no progNum.
    EXPECT_EQ(entriesOf(submenuOf(sounds, "C")), (Titles{"011 : Other 011", "020 : Plain 020"}));
    // The parts' default is simply the first bank, A, whether or not it holds sound 11.
    EXPECT_EQ(Access::lastSoundSubMenu(*editor)[15], submenuOf(sounds, "A"));

    CJSONMenu* drumKeys = Access::soundDrumKeyMenu(*editor);
    // KITS and PRF010 contain nothing but kits, so no submenu is made for them. Bank A stays for
    // Sound 003, with its kit filtered out.
    EXPECT_EQ(entriesOf(drumKeys), (Titles{"A>", "B>", "C>"}));
    EXPECT_EQ(entriesOf(submenuOf(drumKeys, "A")), (Titles{"003 : Sound 003"}));
    EXPECT_EQ(entriesOf(submenuOf(drumKeys, "C")), (Titles{"011 : Other 011", "020 : Plain 020"}));
    // B and C both hold number 11, and the earlier bank wins.
    for (COptionMenu* remembered : Access::lastSoundDrumKeySubMenu(*editor))
        EXPECT_EQ(remembered, submenuOf(drumKeys, "B"));

    COptionMenu* kits = Access::kitRequestMenu(*editor);
    // A is listed for Kit 007 alone. C is not, because its only entry marked as a kit has no
    // number.
    EXPECT_EQ(entriesOf(kits), (Titles{"PerfEditKit", "Use Bank/Prog", "-", "A>", "KITS>"}));
    EXPECT_EQ(entriesOf(submenuOf(kits, "KITS")), (Titles{"001 : Kit 001", "002 : Kit 002"}));
}

// ---- The elements in the product's layout -------------------------------------------------------

// The view's rectangle in frame coordinates.
CRect frameRect(const CView* view, const CFrame* frame) {
    // A view's rectangle is relative to its parent, so the left and top of each ancestor below the
    // frame are added in turn. The frame's own origin is not added, and a view with no parent
    // keeps its local rectangle.
    CRect rect = view->getViewSize();
    for (const CView* parent = view->getParentView(); parent && parent != frame;
         parent = parent->getParentView())
        rect.offset(parent->getViewSize().left, parent->getViewSize().top);
    return rect;
}

// The section containers: see-through containers of pages (not looked into).
void collectSections(CViewContainer* container, std::vector<CView*>& found) {
    // The walk is depth first in child order, and the layout test relies on that order when it
    // picks sections by index.
    for (int i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        // The exact type is required, so a class derived from CGViewContainer is searched like any
        // other container instead of being taken for a section.
        if (typeid(*view) == typeid(CGViewContainer) && view->getTransparency()) {
            found.push_back(view);
            continue;
        }
        if (auto* inner = dynamic_cast<CViewContainer*>(view)) collectSections(inner, found);
    }
}

TEST_F(RackEditorTest, InTheLayoutEachProductElementHasItsSizeTagAndPlace) {
    ASSERT_TRUE(open());
    CFrame* frame = editor->getFrame();
    struct Case {
        const char* name;
        CView* view;
        std::int32_t tag;
        CRect local;  // in the parent; a negative left or top: not fixed by the table
        float width, height;
    };
    const Case cases[] = {
        {"PartTable", Access::partTable(*editor), kGUIPartTable, CRect(0, 25, 852, 413), 852, 388},
        {"PartEditTable", Access::partEditTable(*editor), kGUIPartEditTable, CRect(0, 25, 208, 413),
         208, 388},
        {"PerfEditKitTable", Access::drumKitTable(*editor), kGUIPerfEditKitTable,
         CRect(0, 25, 852, 413), 852, 388},
        {"LayerTable", Access::layerTable(*editor), kGUILayerTable, CRect(0, 25, 418, 246), 418,
         221},
        {"BankTable", Access::bankTable(*editor), kGUIBankTable, CRect(0, 25, 418, 184), 418, 159},
        {"PerfTable", Access::perfTable(*editor), kGUIPerfTable, CRect(0, 25, 418, 507), 418, 482},
        {"SoundTable", Access::soundTable(*editor), kGUISoundTable, CRect(0, 25, 418, 735), 418,
         710},
        {"Keyboard", Access::keyboard(*editor), kGUIKeyboard, CRect(-1, 8, -1, 104), 950, 96},
        {"LayerCount", Access::layerCountDisplay(*editor), kGUILayerCount, CRect(-1, 2, -1, 28),
         100, 26},
        {"DumpOverlay", firstControl(kDumpInProgress), kDumpInProgress, CRect(0, 32, 1184, 828),
         1184, 796},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.view, nullptr);
        EXPECT_NE(c.view->getParentView(), nullptr);
        EXPECT_EQ(tagOf(c.view), c.tag);
        const CRect size = c.view->getViewSize();
        EXPECT_EQ(size.getWidth(), c.width);
        EXPECT_EQ(size.getHeight(), c.height);
        // A left of -1 marks a row whose horizontal place is not checked, as for the keyboard and
        // layer count. The top is compared in every row, and the right and bottom edges are
        // covered through width and height.
        if (c.local.left >= 0) {
            EXPECT_EQ(size.left, c.local.left);
        }
        EXPECT_EQ(size.top, c.local.top);
    }
    EXPECT_EQ(frameRect(firstControl(kDumpInProgress), frame), CRect(0, 32, 1184, 828));

    // The sections: the part-edit box right of its table, ending at the column's width, the
    // layer-edit box across the column, the two insert-effect boxes in the right column.
    std::vector<CView*> sections;
    collectSections(frame, sections);
    // The indices 0 to 3 below are only valid with exactly four sections, so any other number
    // stops the test here.
    ASSERT_EQ(sections.size(), 4u);
    std::vector<CRect> sizes;
    for (CView* view : sections) sizes.push_back(view->getViewSize());
    // 645 is 852 - 207: the box starts just inside the right edge of the 208-wide table and ends
    // at the column's edge.
    EXPECT_EQ(sizes[0].getWidth(), 645);
    EXPECT_EQ(sizes[0].getHeight(), 414);
    EXPECT_EQ(sizes[0].right, 852);
    EXPECT_EQ(sizes[0].top, 0);
    // In walk order the part-edit box is 0 and the layer-edit box is 2, which leaves 1 and 3 for
    // the insert effects.
    for (int insert : {1, 3}) {
        EXPECT_EQ(sizes[insert].getWidth(), 284);
        EXPECT_EQ(sizes[insert].getHeight(), 658);
        EXPECT_EQ(sizes[insert].left, 0);
        // The local left is 0, so a right edge of 884 + 284 = 1168 in the frame places the
        // enclosing column at 884.
        EXPECT_EQ(frameRect(sections[insert], frame).right, 884 + 284);
    }
    EXPECT_EQ(sizes[2].getWidth(), 852);
    EXPECT_EQ(sizes[2].getHeight(), 414);
    EXPECT_EQ(frameRect(sections[2], frame).left, 16);
}

}  // namespace
}  // namespace pagestest
