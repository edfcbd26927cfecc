// The keyboard editor's copy, link and initialise commands: the menu choices as they come back
// through the keyboard's copy/link command with the open section or context parameter the menus
// left, read back from the real keyboard model (values, link flags, waveforms, undo steps), and
// the drum-kit table's key menu on a table whose menu row the test picks.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "faces/CTagUpdate.h"
#include "rack/RackParamIds.h"
#include "tables/DrumKitTable.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = parlune::PlugEdTestAccess;
using Ids = std::vector<std::int32_t>;

// Layer columns of the layer page's Control section (keyboard range, velocity range, ...).
const Ids kControlColumns = {5, 55, 18, 2, 6, 7, 8, 9, 3, 4};

// Layers are counted from 0 here, unlike in keyboardLayer. kLayer1UseLayer is 466, so layer 2 with
// column 5 gives 466 + 224 + 5 = 695.
Ids layerIds(const Ids& layers, const Ids& columns) {
    Ids ids;
    for (const std::int32_t l : layers)
        for (const std::int32_t c : columns) ids.push_back(kLayer1UseLayer + 112 * l + c);
    return ids;
}
// A layer has 112 columns, 0 to 111. The whole-layer cases start at column 2, which leaves out the
// use switch (column 0) and the enable switch (column 1).
Ids columnsFrom(std::int32_t first) {
    Ids columns;
    for (std::int32_t c = first; c < 112; ++c) columns.push_back(c);
    return columns;
}

// Shared tools for the command tests: put the editor in the state a menu would leave, run the
// command, then compare the complete layer state and not just the expected ids, so that a stray
// write or link also fails.
class KeyboardCopyLinkTest : public KeyboardEditorTest {
protected:
    // The tag says which menu was used and the value is the index of the chosen entry, counted
    // from 0 and passed as a float.
    bool command(std::int32_t tag, float value) {
        return editor->copyLinkCommand(nullptr, tag, value);
    }
    void setLayerCount(std::int32_t layers) {
        // setParameter takes normalised values, so the plain count is converted first.
        plug->setParameter(kSoundNumLayers,
                           plug->plainToNormalized(kSoundNumLayers, float(layers)));
    }
    // A menu of the layer page: the section menu of `section` (-1: a parameter's own menu).
    void openedOn(std::int32_t section, std::int32_t param = -1) {
        // Both fields are set each time, so a case cannot inherit the section or parameter of the
        // one before.
        Access::layerSection(*editor) = section;
        Access::contextParam(*editor) = param;
    }
    // Every layer parameter at 0, the source layer's at 1, four layers with waveforms of their
    // own; no undo history.
    void fillDistinct(std::int32_t sourceLayer) {
        // Covers all 16 layers, although the sound gets four, so that a write beyond the layer
        // count shows up as well. With 1 in the source and 0 elsewhere, each copied column changes
        // its target.
        for (std::int32_t l = 0; l < 16; ++l)
            for (std::int32_t c = 0; c < 112; ++c)
                plug->setParameter(kLayer1UseLayer + 112 * l + c, l == sourceLayer ? 1.0f : 0.0f);
        setLayerCount(4);
        // The low wave numbers become 10, 11, 12 and 13, so a copied waveform can be told from the
        // target's own.
        for (std::int32_t l = 0; l < 4; ++l) plug->setLayerWaveform(l, 10 + l, 20 + l, "W");
        // This has to come last, or an undo in a test could take back part of this preparation.
        plug->clearUndoHistory();
    }
    // Parameters and waveforms go into one map, with the waveform tag as the key. The low wave
    // number stands for the whole waveform, which is enough because fillDistinct gives the four
    // layers different ones.
    std::map<std::int32_t, float> snapshot() {
        std::map<std::int32_t, float> values;
        for (std::int32_t id = kLayer1UseLayer; id < kLayer1UseLayer + 16 * 112; ++id)
            values[id] = plug->getParameter(id);
        for (std::int32_t l = 0; l < 16; ++l)
            values[kLayer1Waveform + l] = float(plug->getLayerWaveform(l).waveLo);
        return values;
    }
    static std::set<std::int32_t> changed(const std::map<std::int32_t, float>& before,
                                          const std::map<std::int32_t, float>& after) {
        // Both maps must come from snapshot(), which gives them the same keys; at() would throw on
        // an id missing from the second.
        std::set<std::int32_t> out;
        for (const auto& [id, value] : before)
            if (after.at(id) != value) out.insert(id);
        return out;
    }
    // Scans the columns and waveform tags of all 16 layers, so a flag set outside the expected
    // layers is found too.
    std::set<std::int32_t> linkedIds() {
        std::set<std::int32_t> out;
        for (std::int32_t id = kLayer1UseLayer; id < kLayer1UseLayer + 16 * 112; ++id)
            if (plug->isParamLinked(id)) out.insert(id);
        for (std::int32_t l = 0; l < 16; ++l)
            if (plug->isParamLinked(kLayer1Waveform + l)) out.insert(kLayer1Waveform + l);
        return out;
    }
    void clearLinks() {
        plug->clearAllLinks();
        // The group switches are parameters and not link flags, so they are reset separately.
        // Otherwise the groups of one case would carry over into the next.
        for (std::int32_t l = 0; l < 16; ++l) plug->setParameter(kLayer1LinkGrp + l, 0.0f);
    }
};

// ---- Section lists ------------------------------------------------------------------------------

// The layer page's sections in the rack's ids, and the keyboard's: the rack's moved 815 down to
// the keyboard's layer 1, with the keyboard's own waveform tag.
TEST(KeyboardLayerPageSections, AreTheRacksMovedToTheKeyboardsLayerOne) {
    // One row per section, in page order. The negative entries are markers and not parameter ids,
    // so they keep their value in both lists.
    const Ids rack[] = {
        {3725, 1320, 1323, 1322, 1321},
        {1294, 1295, 1297, 1298, 1302, 1335},
        {1308, 1314, 1306, 1307, 1312, 1313, 1318, 1319},
        {1286, 1336, 1299, 1283, -2, 1287, 1288, 1289, 1290, 1284, 1285},
        {1382, 1383, 1384, 1392, 1385, 1391, 1386, 1333, 1334},
        {1324, 1325, 1300, 1301, 1303, 1304, 1305, 1309, 1310, 1311, -1,   1315, 1316, 1317,
         1387, 1388, 1389, 1390, 1347, 1348, 1349, 1350, 1351, 1337, 1362, 1363, 1364, 1365,
         1366, 1352, 1377, 1378, 1379, 1380, 1381, 1367, 1326, 1327, 1328, 1329},
        {1338, 1339, 1340, 1341, 1342, 1343, 1344, 1345, 1346, 1353, 1354, 1355, 1356, 1357,
         1358, 1359, 1360, 1361, 1368, 1369, 1370, 1371, 1372, 1373, 1374, 1375, 1376},
        {1292, 1293, 1291, 1332, 1330, 1331, 1296},
    };
    // The lists of a profile with the rack's layer 1 and waveform tag.
    PageProfile rackProfile{};
    // The first layer's first id, the number of columns per layer and the number of layers. These
    // and the waveform tag have to be set before the lists are filled from them.
    rackProfile.layers = {1281, 112, 16};
    rackProfile.layerWaveform1 = 3725;
    fillLayerPageLists(rackProfile);
    const PageProfile& keyboardProfile = parlune::pageProfile();
    for (std::size_t s = 0; s < std::size(rack); ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(rackProfile.layerSections[s], rack[s]);
        Ids keyboard;
        // The waveform tag is tested first because it does not move with the layer parameters:
        // 3725 becomes kLayer1Waveform and not 2910. Markers pass unchanged, and the rest drops by
        // 815, so 1286 becomes 471, column 5 of the keyboard's layer 1.
        for (const std::int32_t id : rack[s])
            keyboard.push_back(id == 3725 ? kLayer1Waveform : id < 0 ? id : id - 815);
        EXPECT_EQ(keyboardProfile.layerSections[s], keyboard);
    }
    // The Control section's keyboard range: low then high threshold.
    const Ids& control = keyboardProfile.layerSections[3];
    // The marker at index 4 counts as an entry, which puts the two thresholds at 5 and 6: 1287 -
    // 815 = 472 and 1288 - 815 = 473.
    EXPECT_EQ(control[5], kLayer1KbdLoThresh);
    EXPECT_EQ(control[6], kLayer1KbdHiThresh);
}

// ---- Links --------------------------------------------------------------------------------------

TEST_F(KeyboardCopyLinkTest, LinkCommandsSetExactlyTheirFlags) {
    // Each case compares the full set of linked ids, so a link too many fails like one too few.
    struct Case {
        const char* name;
        std::int32_t tag;
        float index;
        std::int32_t section;
        std::int32_t param;
        Ids groups;  // layers in the link group
        Ids linked;  // every linked id and waveform tag afterwards
    };
    const std::int32_t vol3 = keyboardLayer(3, kLayer1Vol);
    // In these link menus entry 0 means the selected layer, 1 the link group and 2 all layers of
    // the sound. A section of 0 or more uses the section's columns; with -1 the parameter decides,
    // or the whole layer for the layer link menu. Groups and layerIds count from 0, so {0, 2} are
    // layers 1 and 3.
    const Case cases[] = {
        {"Control section in all four layers",
         kLayerSectionParamLinkMenu,
         2.0f,
         3,
         -1,
         {},
         layerIds({0, 1, 2, 3}, kControlColumns)},
        {"Control section in the group",
         kLayerSectionParamLinkMenu,
         1.0f,
         3,
         -1,
         {0, 2},
         layerIds({0, 2}, kControlColumns)},
        {"Control section of the selected layer",
         kLayerSectionParamLinkMenu,
         0.0f,
         3,
         -1,
         {},
         layerIds({1}, kControlColumns)},
        {"an empty link group links nothing", kLayerSectionParamLinkMenu, 1.0f, 3, -1, {}, {}},
        {"the Waveform section links the waveforms",
         kLayerSectionParamLinkMenu,
         2.0f,
         0,
         -1,
         {},
         [] {
             // These are the Waveform section's columns, for example 1320 - 1281 = 39. The
             // section's first entry is the waveform tag, which has no column and is added per
             // layer below.
             Ids ids = layerIds({0, 1, 2, 3}, {39, 42, 41, 40});
             for (std::int32_t l = 0; l < 4; ++l) ids.push_back(kLayer1Waveform + l);
             return ids;
         }()},
        {"a parameter's link toggles its column",
         kLayerParamLinkMenu,
         2.0f,
         -1,
         vol3,
         {},
         layerIds({0, 1, 2, 3}, {kLayer1Vol - kLayer1UseLayer})},
        {"a waveform's link toggles the waveforms",
         kLayerParamLinkMenu,
         1.0f,
         -1,
         kLayer1Waveform + 2,
         {1, 2},
         {kLayer1Waveform + 1, kLayer1Waveform + 2}},
        {"the use switch has no link",
         kLayerParamLinkMenu,
         2.0f,
         -1,
         keyboardLayer(2, kLayer1UseLayer),
         {},
         {}},
        {"a whole layer in the group",
         kLayerLinkMenu,
         1.0f,
         -1,
         -1,
         {3},
         [] {
             // Columns 2 to 111 are 110 ids, and the waveform tag makes 111. The use and enable
             // switches stay unlinked.
             Ids ids = layerIds({3}, columnsFrom(2));
             ids.push_back(kLayer1Waveform + 3);
             return ids;
         }()},
        {"a link past the layer count reaches nobody",
         kLayerSectionParamLinkMenu,
         7.0f,
         3,
         -1,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLinks();
        setLayerCount(4);
        // Index 1 is layer 2, the layer that the "selected layer" case expects to be linked.
        editor->setSelectedLayer(1);
        for (const std::int32_t g : c.groups) plug->setParameter(kLayer1LinkGrp + g, 1.0f);
        openedOn(c.section, c.param);
        // Drops a signal left by the preparation or an earlier case, so that the check below sees
        // the command's own.
        editor->linkDisplayChanged.testAndClear();

        // The command returns true for its tags even when nothing gets linked, as with the empty
        // group or entry 7.
        EXPECT_TRUE(command(c.tag, c.index));
        // Compared as sets, so the order of the columns in the lists does not matter.
        EXPECT_EQ(linkedIds(), std::set<std::int32_t>(c.linked.begin(), c.linked.end()));
        // The display signal is required where links were made; the cases that link nothing make
        // no statement about it.
        if (!c.linked.empty()) {
            EXPECT_TRUE(editor->linkDisplayChanged.testAndClear());
        }
    }

    // Through the handler: unlinking the section clears what linking set, the high threshold
    // of every layer with it.
    clearLinks();
    openedOn(3);
    // This time the choice arrives as a control's report, which checks that valueChanged passes
    // the tag on to the link command.
    CTagUpdate link(kLayerSectionParamLinkMenu, 2.0f);
    editor->valueChanged(&link);
    // + 112 * 3 is layer 4, the last of the sound. Without this check the empty set below would
    // also pass if nothing had been linked.
    ASSERT_TRUE(plug->isParamLinked(kLayer1KbdHiThresh + 112 * 3));
    command(kLayerSectionParamUnlinkMenu, 2.0f);
    EXPECT_TRUE(linkedIds().empty());
}

// ---- Copies -------------------------------------------------------------------------------------

TEST_F(KeyboardCopyLinkTest, CopiesReachExactlyTheirTargetsAsOneUndoStep) {
    // The source is layer 2 in every case, as the selected layer or as the layer of the context
    // parameter. It is missing from the expected targets, so "all layers" changes 0, 2 and 3.
    struct Case {
        const char* name;
        std::int32_t tag;
        float index;
        std::int32_t section;
        std::int32_t param;
        Ids changed;
        bool undoable;  // undone in one step
    };
    const std::int32_t pan2 = keyboardLayer(2, kLayer1Pan);
    // For the copy menus with "Single" in their tag the index is the target layer from 0: 2 is
    // layer 3, and 1 is the source itself. For kLayerParamCopyMenu entry 2 is all layers.
    const Case cases[] = {
        {"Control section to all layers", kLayerParamCopyMenu, 2.0f, 3, -1,
         layerIds({0, 2, 3}, kControlColumns), true},
        {"Control section to layer 3", kLayerParamCopySingleMenu, 2.0f, 3, -1,
         layerIds({2}, kControlColumns), true},
        {"Waveform section to layer 1 brings the waveform", kLayerParamCopySingleMenu, 0.0f, 0, -1,
         [] {
             Ids ids = layerIds({0}, {39, 42, 41, 40});
             ids.push_back(kLayer1Waveform);
             return ids;
         }(),
         true},
        {"a parameter to all layers", kLayerParamCopyMenu, 2.0f, -1, pan2,
         layerIds({0, 2, 3}, {kLayer1Pan - kLayer1UseLayer}), true},
        {"a waveform to layer 4",
         kLayerParamCopySingleMenu,
         3.0f,
         -1,
         kLayer1Waveform + 1,
         {kLayer1Waveform + 3},
         true},
        {"a layer to layer 4 with its waveform", kLayerCopySingleMenu, 3.0f, -1, -1,
         [] {
             // The target keeps its use and enable switches, as the list starts at column 2.
             Ids ids = layerIds({3}, columnsFrom(2));
             ids.push_back(kLayer1Waveform + 3);
             return ids;
         }(),
         true},
        {"to its own layer changes nothing", kLayerParamCopySingleMenu, 1.0f, 3, -1, {}, false},
        {"past the layer count changes nothing", kLayerParamCopySingleMenu, 9.0f, 3, -1, {}, false},
        {"the enable switch is not copied",
         kLayerParamCopyMenu,
         2.0f,
         -1,
         keyboardLayer(2, kLayer1Enable),
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->setSelectedLayer(1);
        // Fills everything anew for each case, so copies of the case before are gone and the undo
        // history is empty.
        fillDistinct(1);
        const auto before = snapshot();
        openedOn(c.section, c.param);

        EXPECT_TRUE(command(c.tag, c.index));
        // The source's values differ from the others in every column, so the set of changed ids is
        // the set of ids copied.
        EXPECT_EQ(changed(before, snapshot()),
                  std::set<std::int32_t>(c.changed.begin(), c.changed.end()));
        if (c.undoable) {
            // A single undo has to bring back all targets and waveforms; if each write were a step
            // of its own, most changes would remain.
            plug->undo();
            EXPECT_EQ(snapshot(), before);
        }
    }
}

// ---- Initialise ---------------------------------------------------------------------------------

TEST_F(KeyboardCopyLinkTest, InitialiseLayerKeepsItsUseSwitchAndLoadsTheGrandPiano) {
    // Index 2 is layer 3. fillDistinct(2) below sets all its parameters to 1, so values that
    // return to their defaults can be noticed.
    editor->setSelectedLayer(2);
    fillDistinct(2);
    const auto before = snapshot();
    // 690 is 466 + 2 * 112, layer 3's use switch. It has to be 1 beforehand, or the check after
    // the command would not show that it was kept.
    ASSERT_EQ(plug->getParameter(690), 1.0f);

    EXPECT_TRUE(command(kLayerMenu, 0.0f));
    EXPECT_EQ(plug->getParameter(690), 1.0f) << "layer 3's use switch stays";
    // Starts at 1 to leave out the use switch. The enable switch in column 1 does go back to its
    // default, unlike in a layer copy, which leaves it alone.
    for (std::int32_t c = 1; c < 112; ++c) {
        // keyboardLayerId counts layers from 0, while keyboardLayer counts from 1, so 2 means
        // layer 3 here.
        const std::int32_t id = keyboardLayerId(2, kLayer1UseLayer) + c;
        EXPECT_EQ(plug->getParameter(id), plug->getParameterDefault(id)) << id;
    }
    const LayerWaveform piano = plug->getLayerWaveform(2);
    EXPECT_EQ(piano.waveLo, 0);
    EXPECT_EQ(piano.waveHi, 3468);
    EXPECT_EQ(piano.name, "GRAND PIANO");
    // fillDistinct gave layer 2 the low wave number 10 + 1 = 11.
    EXPECT_EQ(plug->getLayerWaveform(1).waveLo, 11) << "other layers keep theirs";
    plug->undo();
    EXPECT_EQ(snapshot(), before);
    // The history was empty before the command, so after one undo nothing may be left in it.
    EXPECT_FALSE(plug->canUndo()) << "one undo step";

    // Other entries of the layer menu's tag do nothing.
    EXPECT_TRUE(command(kLayerMenu, 1.0f));
    EXPECT_EQ(snapshot(), before);
}

// ---- The drum-kit table's key menu --------------------------------------------------------------

// The drum-kit table with the row its menu was opened on.
class RowMenuTable : public DrumKitTable {
public:
    RowMenuTable(PlugEd* editor, std::int32_t row)
        : DrumKitTable(CRect(0, 0, 100, 100), nullptr, kGUIDrumKitTable, editor, editor, nullptr, 0,
                       0, nullptr),
          row_(row) {}
    // The command asks the table for the row its menu was opened on. Overriding this lets a test
    // name the row without opening a menu.
    std::int32_t getMenuRow() override { return row_; }
    void setRow(std::int32_t row) { row_ = row; }

private:
    std::int32_t row_;
};

class KeyboardDrumKeyMenuTest : public KeyboardCopyLinkTest {
protected:
    void SetUp() override {
        // The base has to run first because the table's constructor is given the editor.
        KeyboardCopyLinkTest::SetUp();
        owned = std::make_unique<RowMenuTable>(editor, 5);
        table = owned.get();
        // The editor reaches the table through this reference, so without it the key menu's
        // commands would not see the row chosen by the test.
        Access::drumKitTableRef(*editor) = table;
    }
    void TearDown() override {
        // The editor's reference is cleared before the table is destroyed, and the base is torn
        // down last, so the editor is not left with a pointer to a freed table.
        Access::drumKitTableRef(*editor) = nullptr;
        owned.reset();
        KeyboardCopyLinkTest::TearDown();
    }
    static std::int32_t key(std::int32_t k, std::int32_t column) {
        // Each key has six consecutive parameters and keys are counted from 0, so key(2, 1) is
        // kDrumKey1Bank + 13.
        return kDrumKey1Bank + 6 * k + column;
    }
    std::vector<float> keyValues(std::int32_t k) {
        std::vector<float> out;
        for (std::int32_t c = 0; c < 6; ++c) out.push_back(plug->getParameter(key(k, c)));
        return out;
    }
    // Owns the table; the pointer below and the editor's reference only borrow it.
    std::unique_ptr<RowMenuTable> owned;
    RowMenuTable* table = nullptr;
};

TEST_F(KeyboardDrumKeyMenuTest, CopyAndPasteAKeyAsOneUndoStep) {
    // Six rising values from 0.25 to 0.75, one per column, so that a paste into the wrong column
    // can be noticed.
    for (std::int32_t c = 0; c < 6; ++c) plug->setParameter(key(2, c), 0.25f + 0.1f * float(c));
    plug->clearUndoHistory();
    const std::vector<float> key5 = keyValues(5);

    table->setRow(5);
    // Entry 1 is paste. It is tried before any copy, and must neither change the key nor leave an
    // undo step.
    EXPECT_TRUE(command(kDrumKitTableRightClickMenu, 1.0f));
    EXPECT_EQ(keyValues(5), key5) << "nothing to paste yet";
    EXPECT_FALSE(plug->canUndo());

    table->setRow(2);
    command(kDrumKitTableRightClickMenu, 0.0f);
    // Copying stores the row number of the key, and the later paste takes the values from that
    // row.
    EXPECT_EQ(editor->copiedDrumKey, 2.0f);
    table->setRow(5);
    command(kDrumKitTableRightClickMenu, 1.0f);
    EXPECT_EQ(keyValues(5), keyValues(2));
    plug->undo();
    EXPECT_EQ(keyValues(5), key5);
    // Undoing the paste empties the history, so the six values were one step and the copy added
    // none.
    EXPECT_FALSE(plug->canUndo());

    // Without a row nothing happens.
    table->setRow(-1);
    // Key 2 is still the copied one, so the missing row is what stops this paste.
    command(kDrumKitTableRightClickMenu, 1.0f);
    EXPECT_EQ(keyValues(5), key5);
}

TEST_F(KeyboardDrumKeyMenuTest, RequestingAKeysSoundNamesItsBankAndProgram) {
    // Bank and program are set as plain values through the conversion, since the checks below read
    // plain values back.
    plug->setParameter(key(63, 0), plug->plainToNormalized(key(63, 0), 1.0f));
    plug->setParameter(key(63, 1), plug->plainToNormalized(key(63, 1), 17.0f));
    table->setRow(63);
    // Entry 2 requests the sound. It copies the key's bank and program into the two dump
    // parameters, and also switches the editor's page.
    EXPECT_TRUE(command(kDrumKitTableRightClickMenu, 2.0f));
    EXPECT_EQ(plug->getParameterPlain(kSoundDumpBank), 1.0f);
    EXPECT_EQ(plug->getParameterPlain(kSoundDumpProg), 17.0f);
    EXPECT_EQ(Access::uiMode(*editor), 1) << "the Sound page shows";
}

}  // namespace
}  // namespace pagestest
