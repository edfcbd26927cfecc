// The rack editor's MIDI-learn marks and learn list: which controls a mapped controller stands
// for under the two controller-channel settings, and the insert-effect algorithms' shared slots.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LearnProbes.h"
#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "device/InsertFX.h"
#include "device/MIDIMap.h"
#include "faces/CGViewContainer.h"
#include "faces/nCanMIDILearn.h"
#include "kit/gui/CFrame.h"
#include "rack/RackParamIds.h"
#include "tables/DrumKitTable.h"
#include "tables/TobraceTable.h"
#include "widgets/nKickButton.h"

namespace pagestest {
namespace {

using tobrace::PlugEd;
using Access = tobrace::PlugEdTestAccess;

// Tags of algorithm `a`'s parameter `p` in the performance and the sound insert-effect blocks.
std::int32_t perfFX(std::int32_t a, std::int32_t p) {
    // Both indices count from zero, and p counts within its own algorithm. A fixed stride cannot
    // replace the helper because the algorithms differ in length: algorithm 0 ends at p = 11,
    // while algorithm 39 runs to p = 31.
    return insertFXParamId(tobrace::kIFXAlgo1Param1, a, p);
}
std::int32_t soundFX(std::int32_t a, std::int32_t p) {
    return insertFXParamId(tobrace::kSIFXAlgo1Param1, a, p);
}
// Parts count from zero and their ids lie 50 apart, so partVol(2) is kPart1Vol + 100 and belongs
// to the third part.
constexpr std::int32_t partVol(std::int32_t part) {
    return tobrace::kPart1Vol + 50 * part;
}
constexpr std::int32_t partEnable(std::int32_t part) {
    return tobrace::kPart1Enable + 50 * part;
}
// Layers also count from zero but step by 112 ids, which puts the sixteenth layer's volume at
// kLayer1Vol + 1680.
constexpr std::int32_t layerVol(std::int32_t layer) {
    return tobrace::kLayer1Vol + 112 * layer;
}

// The mapping keeps a parameter's position within its algorithm and drops which algorithm it was,
// so tags of many algorithms share one slot. It is called on the class, so no editor has to be
// opened here.
TEST(PlugEdInsertFXTags, AnAlgorithmTagMapsToItsSidesSlotAndOtherTagsStay) {
    struct Case {
        std::int32_t tag;
        std::int32_t slot;
    };
    // The rows take both ends of each block and the tags just outside them. The last row of the
    // sound block is 5448, so 4648 + 801 = 5449 is the first tag past it and has to come back
    // unchanged, as do the tag before the performance block, a tag that is already a slot, and -1.
    const Case cases[] = {
        {perfFX(0, 0), tobrace::kFXInsertFXParam1},
        {perfFX(0, 11), tobrace::kFXInsertFXParam1 + 11},  // algorithm 0's last
        {perfFX(1, 0), tobrace::kFXInsertFXParam1},        // the next algorithm starts again
        {perfFX(5, 2), tobrace::kFXInsertFXParam1 + 2},
        {perfFX(39, 31), tobrace::kFXInsertFXParam32},  // the block's last tag (4647)
        {soundFX(0, 0), tobrace::kSFXInsertFXParam1},   // the sound block's first (4648)
        {soundFX(20, 7), tobrace::kSFXInsertFXParam1 + 7},
        {soundFX(39, 31), tobrace::kSFXInsertFXParam32},  // 5448
        {tobrace::kIFXAlgo1Param1 - 1, tobrace::kIFXAlgo1Param1 - 1},
        {tobrace::kSIFXAlgo1Param1 + kInsertFXBlockSize, tobrace::kSIFXAlgo1Param1 + 801},
        {tobrace::kFXInsertFXParam3, tobrace::kFXInsertFXParam3},
        {partVol(2), partVol(2)},
        {-1, -1},
    };
    // The rows above build their tags with the same helpers, so they would move along with a
    // shifted block. These two absolute ids pin where each block ends.
    EXPECT_EQ(perfFX(39, 31), 4647);
    EXPECT_EQ(soundFX(39, 31), 5448);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(PlugEd::mapInsertFXTagToParam(c.tag), c.slot);
    }
}

// The editor open on the layout, with learnable probe controls for chosen tags added to the
// frame and to the editor's registry, and the process's MIDI map and controller-channel settings
// under the test's control.
class LearnMarksTest : public LearnProbeTest<RackEditorTest, kRackEditorProduct, Access> {
protected:
    // Writing the preferences is not enough for the tests: the plug is told to read them again.
    // The marks are a separate step, so a test that looks at them calls refreshLearnMarks
    // afterwards.
    void setChannelModes(const char* partSetting, const char* layerSetting) {
        preferences().setString("Part Param CC Chan", partSetting);
        preferences().setString("Layer Param CC Chan", layerSetting);
        plug->readPreferences();
    }
};

TEST_F(LearnMarksTest, AMappedControllerMarksTheControlsItDrivesUnderEachChannelSetting) {
    struct Case {
        const char* name;
        const char* partSetting;
        const char* layerSetting;
        std::vector<std::pair<std::int32_t, std::int32_t>> mappings;  // controller, id
        std::set<std::int32_t> marked;
    };
    const std::int32_t algo5Third = perfFX(5, 2);
    // The marked set is compared whole, so each probe left out of it must be clear. Only tags with
    // a probe can appear: the enable case maps part 1, which has no probe, and therefore lists
    // parts 0 and 15 alone.
    const Case cases[] = {
        {"part number: one part's volume marks every part's",
         "Part Num",
         "Ignore",
         {{7, partVol(2)}},
         {partVol(0), partVol(2), partVol(15)}},
        {"ignore: only the mapped part's volume",
         "Ignore",
         "Ignore",
         {{7, partVol(2)}},
         {partVol(2)}},
        {"part channel: one part's enable marks all sixteen",
         "Part Chan",
         "Ignore",
         {{9, partEnable(1)}},
         {partEnable(0), partEnable(15)}},
        {"layer setting other than layer number: that layer only",
         "Part Num",
         "Ignore",
         {{10, layerVol(1)}},
         {layerVol(1)}},
        {"layer number: every layer's column",
         "Ignore",
         "Layer Num",
         {{10, layerVol(1)}},
         {layerVol(0), layerVol(1), layerVol(15)}},
        {"a slot mapping marks that parameter of every algorithm of its side",
         "Ignore",
         "Ignore",
         {{20, tobrace::kFXInsertFXParam3}},
         {perfFX(0, 2), algo5Third}},
        {"an empty map clears every mark", "Part Num", "Layer Num", {}, {}},
    };
    // Some probes are here to stay clear. With the third performance slot mapped, perfFX(5, 3)
    // would show a mark on the wrong parameter and soundFX(0, 2) a mark on the wrong side.
    addProbes({partVol(0), partVol(2), partVol(15), tobrace::kPart1Pan, partEnable(0),
               partEnable(15), layerVol(0), layerVol(1), layerVol(15), perfFX(0, 2), algo5Third,
               perfFX(5, 3), soundFX(0, 2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one editor and one map, so a mapping left from the case before would add
        // its marks to this one.
        clearMap();
        // Each probe starts out marked, so the refresh has to clear marks as well as set them.
        // Without this the empty map case would pass even if the refresh did nothing.
        for (auto& [tag, probe] : probes) probe->setMIDILearn(true);
        setChannelModes(c.partSetting, c.layerSetting);
        for (const auto& [controller, id] : c.mappings) mapController(controller, id);
        editor->refreshLearnMarks();
        EXPECT_EQ(markedProbes(), c.marked);
    }
}

TEST_F(LearnMarksTest, ArmingALearnCollectsTheControlsTheControllerWillDrive) {
    struct Case {
        const char* name;
        const char* partSetting;
        const char* layerSetting;
        std::int32_t tag;
        std::set<std::int32_t> collected;
    };
    // The setting of the other kind is varied on purpose: a part's volume stays alone under "Layer
    // Num", and a layer's volume stays alone under "Part Chan", so neither setting may leak into
    // the other's columns.
    const Case cases[] = {
        {"part number: the column of every part",
         "Part Num",
         "Ignore",
         partVol(2),
         {partVol(0), partVol(2), partVol(15)}},
        {"ignore: the part's own", "Ignore", "Layer Num", partVol(2), {partVol(2)}},
        {"layer number: the column of every layer",
         "Ignore",
         "Layer Num",
         layerVol(1),
         {layerVol(0), layerVol(1), layerVol(15)}},
        {"layer ignore: the layer's own", "Part Chan", "Ignore", layerVol(1), {layerVol(1)}},
        {"an algorithm's third parameter: the third of every algorithm of the side",
         "Ignore",
         "Ignore",
         perfFX(5, 2),
         {perfFX(0, 2), perfFX(5, 2), perfFX(39, 2)}},
        // Parameter 12 exists only in algorithms of more than 12 parameters (not 0 or 5).
        {"a thirteenth parameter: only the algorithms that have one",
         "Ignore",
         "Ignore",
         soundFX(1, 12),
         {soundFX(1, 12), soundFX(39, 12)}},
        {"a tag outside the blocks: its own controls",
         "Ignore",
         "Ignore",
         tobrace::kPart1Pan,
         {tobrace::kPart1Pan}},
    };
    // For the thirteenth parameter case, soundFX(1, 11) is the neighbour in the same algorithm and
    // perfFX(1, 12) the same position on the other side; both must stay out of the collected set.
    addProbes({partVol(0), partVol(2), partVol(15), tobrace::kPart1Pan, layerVol(0), layerVol(1),
               layerVol(15), perfFX(0, 2), perfFX(5, 2), perfFX(39, 2), perfFX(5, 3), soundFX(0, 2),
               soundFX(1, 12), soundFX(39, 12), soundFX(1, 11), perfFX(1, 12)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setChannelModes(c.partSetting, c.layerSetting);
        // The list belongs to the editor and outlives a case, so it is emptied before each
        // collection.
        Access::learnControls(*editor).clear();
        editor->collectLearnableControls(c.tag);
        EXPECT_EQ(collectedProbes(), c.collected);
    }
}

// The cells of a table whose tag is `tag`, and how many of them show the mark.
struct CellMarks {
    std::size_t cells = 0;
    std::size_t marked = 0;
    bool operator==(const CellMarks&) const = default;
};

// A null table counts as having no cells, giving zero for both numbers.
CellMarks cellMarks(nTable* table, std::int32_t tag) {
    std::vector<nCanMIDILearn*> cells;
    if (table) table->collectMIDILearnControls(cells, tag);
    CellMarks marks{cells.size(), 0};
    for (const nCanMIDILearn* cell : cells) marks.marked += cell->getMIDILearn() ? 1 : 0;
    return marks;
}

TEST_F(LearnMarksTest, TableCellsShowTheMarksOfTheParametersTheyEdit) {
    nTable* parts = Access::partTable(*editor);
    nTable* kit = Access::drumKitTable(*editor);
    // The lambda for collected cells further down uses its table without a null check, so the test
    // stops here if either is absent.
    ASSERT_TRUE(parts && kit);
    const std::int32_t keyVol = tobrace::kDrumKey1Vol;
    const auto marksOf = [&](nTable* table, std::int32_t firstTag, std::int32_t stride,
                             std::int32_t rows) {
        // The result has one flag for each row, read at firstTag + stride * row. A row without
        // exactly one cell is reported but the loop goes on, since a fatal assertion cannot be
        // used in a lambda that returns a value.
        std::vector<bool> marks;
        for (std::int32_t r = 0; r < rows; ++r) {
            const CellMarks m = cellMarks(table, firstTag + stride * r);
            EXPECT_EQ(m.cells, 1u) << "row " << r << " of tag " << firstTag;
            marks.push_back(m.marked == 1);
        }
        return marks;
    };
    std::vector<bool> onlyRow2(16, false);
    onlyRow2[2] = true;
    const std::vector<bool> all(16, true);
    const std::vector<bool> none(16, false);

    // Part number: the mapped part's volume marks the volume cell of every part.
    setChannelModes("Part Num", "Ignore");
    mapController(7, partVol(2));
    // Key 5 is the sixth key, at keyVol + 30. It is mapped together with the part to show that
    // "Part Num" spreads a part's mark over the column but leaves a drum key's mark on its own
    // row.
    mapController(8, keyVol + 6 * 5);
    editor->refreshLearnMarks();
    EXPECT_EQ(marksOf(parts, tobrace::kPart1Vol, 50, 16), all);
    EXPECT_EQ(marksOf(parts, tobrace::kPart1Pan, 50, 16), none);
    std::vector<bool> key5(64, false);
    key5[5] = true;
    EXPECT_EQ(marksOf(kit, keyVol, 6, 64), key5);

    // Ignore: the mapped part's cell only.
    setChannelModes("Ignore", "Ignore");
    // The mappings are unchanged, so the setting alone narrows the volume marks from sixteen rows
    // to row 2, and the other fifteen have to be cleared.
    editor->refreshLearnMarks();
    EXPECT_EQ(marksOf(parts, tobrace::kPart1Vol, 50, 16), onlyRow2);

    // An empty map leaves no cell marked.
    clearMap();
    editor->refreshLearnMarks();
    EXPECT_EQ(marksOf(parts, tobrace::kPart1Vol, 50, 16), none);
    EXPECT_EQ(marksOf(kit, keyVol, 6, 64), std::vector<bool>(64, false));

    // Arming a learn collects the cells the controller will drive, and only those.
    const auto collected = [&](nTable* table, std::int32_t tag) {
        std::vector<nCanMIDILearn*> cells;
        table->collectMIDILearnControls(cells, tag);
        const auto& list = Access::learnControls(*editor);
        // The check for no cells is needed because all_of is true for an empty range, which would
        // let a tag without a cell count as collected. Cells are matched by pointer, so the table
        // must hand out the same objects on both calls.
        return !cells.empty() && std::all_of(cells.begin(), cells.end(), [&](nCanMIDILearn* cell) {
            return std::find(list.begin(), list.end(), cell) != list.end();
        });
    };
    // The map is empty by now, so what is collected follows from the tag and the channel setting
    // and not from any mapping.
    setChannelModes("Part Chan", "Ignore");
    Access::learnControls(*editor).clear();
    editor->collectLearnableControls(partVol(2));
    for (std::int32_t part = 0; part < 16; ++part)
        EXPECT_TRUE(collected(parts, partVol(part))) << part;
    // The pan of the same part is the near miss: sharing a part with the learned volume is not
    // enough to be collected.
    EXPECT_FALSE(collected(parts, tobrace::kPart1Pan + 50 * 2));
    // Emptied again so that the part cells collected above do not stay in the list for the drum
    // key's checks.
    Access::learnControls(*editor).clear();
    editor->collectLearnableControls(keyVol + 6 * 5);
    EXPECT_TRUE(collected(kit, keyVol + 6 * 5));
    EXPECT_FALSE(collected(kit, keyVol + 6 * 4));
}

}  // namespace
}  // namespace pagestest
