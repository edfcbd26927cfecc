// The keyboard editor's MIDI-learn marks and learn list: the layer columns under the
// controller-channel setting, the layer table's enable cells, the kit and sound insert-effect
// slots and the drum-kit table.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "LearnProbes.h"
#include "PlugEdAccess.h"
#include "device/InsertFX.h"
#include "device/MIDIMap.h"
#include "editor/TrueTypeFont.h"
#include "faces/CGViewContainer.h"
#include "faces/nCanMIDILearn.h"
#include "kit/gui/CFrame.h"
#include "tables/DrumKitTable.h"
#include "tables/TobraceTable.h"
#include "widgets/nKickButton.h"

namespace pagestest {
namespace {

using Access = parlune::PlugEdTestAccess;
using namespace parlune;  // the keyboard's ids

std::int32_t kitFX(std::int32_t a, std::int32_t p) {
    return insertFXParamId(kKIFXAlgo1Param1, a, p);
}
std::int32_t soundFX(std::int32_t a, std::int32_t p) {
    return insertFXParamId(kSIFXAlgo1Param1, a, p);
}
constexpr std::int32_t layerVol(std::int32_t index) {
    return keyboardLayerId(index, kLayer1Vol);
}
constexpr std::int32_t layerEnable(std::int32_t index) {
    return keyboardLayerId(index, kLayer1Enable);
}

TEST(KeyboardInsertFXTags, KitAndSoundAlgorithmTagsMapToTheirSlotsAndOtherTagsStay) {
    struct Case {
        std::int32_t tag;
        std::int32_t slot;
    };
    const Case cases[] = {
        {kKIFXAlgo1Param1, kKFXInsertFXParam1},  // 3728
        {kitFX(1, 0), kKFXInsertFXParam1},       // each algorithm starts again
        {kitFX(7, 2), kKFXInsertFXParam1 + 2},
        {kKIFXAlgo1Param1 + 800, kKFXInsertFXParam1 + 31},  // 4528, the kit block's last
        {kSIFXAlgo1Param1, kSFXInsertFXParam1},             // 4529, the sound block's first
        {soundFX(20, 5), kSFXInsertFXParam1 + 5},
        {kSIFXAlgo1Param1 + 801, kSIFXAlgo1Param1 + 801},  // 5330: past the blocks
        {kKIFXAlgo1Param1 - 1, kKIFXAlgo1Param1 - 1},
        {kLayer1Vol, kLayer1Vol},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parlune::PlugEd::mapInsertFXTagToParam(c.tag), c.slot) << c.tag;
    // Parameter numbers 32 and above of an algorithm have no slot.
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
        const std::int32_t count = kInsertFXParamCounts[static_cast<std::size_t>(a)];
        if (count > 32) {
            EXPECT_EQ(parlune::PlugEd::mapInsertFXTagToParam(kitFX(a, 32)), -1) << a;
        }
    }
}

// A table that records the marks and learn requests the editor gives its cells.
template <class Base>
class MarkRecorder : public Base {
public:
    using Base::Base;
    void setMIDILearnForTag(std::int32_t tag, bool on) override {
        if (on)
            marked.insert(tag);
        else
            marked.erase(tag);
        Base::setMIDILearnForTag(tag, on);
    }
    void clearMIDILearn() override {
        marked.clear();
        Base::clearMIDILearn();
    }
    void collectMIDILearnControls(std::vector<nCanMIDILearn*>& list, std::int32_t tag) override {
        collected.insert(tag);
        Base::collectMIDILearnControls(list, tag);
    }
    std::set<std::int32_t> marked;
    std::set<std::int32_t> collected;
};

TrueTypeFont* tableFont() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

// The editor open on the layout, with learnable probe controls for chosen tags, the layer and
// drum-kit tables recording their marks, and the process's MIDI map and layer channel setting
// under the test's control.
class KeyboardLearnTest
    : public LearnProbeTest<KeyboardEditorTest, kKeyboardEditorProduct, Access> {
protected:
    void SetUp() override {
        LearnProbeTest::SetUp();
        if (HasFatalFailure()) return;
        clearMap();
        CFrame* frame = editor->getFrame();
        layers = new MarkRecorder<TobraceTable>(CRect(0, 0, 400, 240), frame, kGUILayerTable,
                                                editor, editor, tableFont(), 16, 2, 112,
                                                kGUISelectedLayer, nullptr);
        kit = new MarkRecorder<DrumKitTable>(CRect(0, 0, 400, 240), frame, kGUIDrumKitTable, editor,
                                             editor, tableFont(), 0, 0, nullptr);
        frame->addView(layers);
        frame->addView(kit);
        Access::layerTableRef(*editor) = layers;
        Access::drumKitTableRef(*editor) = kit;
    }
    void setLayerChannelMode(const char* setting) {
        preferences().setString("Layer Param CC Chan", setting);
        plug->readPreferences();
        ASSERT_EQ(plug->isLayerParamCCChannelLayerNum(), std::string(setting) == "Layer Num");
    }
    static std::set<std::int32_t> column(std::int32_t layer1Id) {
        std::set<std::int32_t> ids;
        for (std::int32_t n = 0; n < 16; ++n) ids.insert(keyboardLayerId(n, layer1Id));
        return ids;
    }

    MarkRecorder<TobraceTable>* layers = nullptr;
    MarkRecorder<DrumKitTable>* kit = nullptr;
};

TEST_F(KeyboardLearnTest, ALayerVolumeControllerMarksEveryLayerOnlyUnderLayerNum) {
    addProbes({layerVol(0), layerVol(2), layerVol(15), keyboardLayerId(2, kLayer1Pan)});
    struct Case {
        const char* setting;
        std::set<std::int32_t> probes;
    };
    const Case cases[] = {{"Layer Num", {layerVol(0), layerVol(2), layerVol(15)}},
                          {"Ignore", {layerVol(2)}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        clearMap();
        setLayerChannelMode(c.setting);
        mapController(7, 701);
        editor->refreshLearnMarks();
        EXPECT_EQ(markedProbes(), c.probes);
        std::set<std::int32_t> volumes;
        std::set_intersection(layers->marked.begin(), layers->marked.end(),
                              column(kLayer1Vol).begin(), column(kLayer1Vol).end(),
                              std::inserter(volumes, volumes.begin()));
        EXPECT_EQ(volumes, std::string(c.setting) == "Layer Num" ? column(kLayer1Vol)
                                                                 : std::set<std::int32_t>{701});
        EXPECT_TRUE(kit->marked.empty());
    }
}

TEST_F(KeyboardLearnTest, EveryEnableCellIsMarkedUnderLayerNumWhateverTheMapHolds) {
    setLayerChannelMode("Layer Num");
    editor->refreshLearnMarks();
    EXPECT_EQ(layers->marked, column(kLayer1Enable));

    // Under "Ignore" only a mapped enable switch is.
    setLayerChannelMode("Ignore");
    mapController(20, layerEnable(4));
    editor->refreshLearnMarks();
    EXPECT_EQ(layers->marked, std::set<std::int32_t>{layerEnable(4)});

    // An empty map clears the marks again.
    clearMap();
    editor->refreshLearnMarks();
    EXPECT_TRUE(layers->marked.empty());
}

TEST_F(KeyboardLearnTest, AKitSlotMappingMarksThatParameterOfWhicheverAlgorithmIsShown) {
    // Algorithms with at least three parameters and one with fewer, if any.
    std::vector<std::int32_t> third;
    std::vector<std::int32_t> tags;
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
        if (kInsertFXParamCounts[static_cast<std::size_t>(a)] > 2) third.push_back(kitFX(a, 2));
        if (kInsertFXParamCounts[static_cast<std::size_t>(a)] > 3) tags.push_back(kitFX(a, 3));
    }
    ASSERT_GT(third.size(), 2u);
    tags.insert(tags.end(), third.begin(), third.end());
    tags.push_back(soundFX(4, 2));  // the sound's own slot is another parameter
    addProbes(tags);

    setLayerChannelMode("Ignore");
    mapController(30, kKFXInsertFXParam3);  // 428
    ASSERT_EQ(kKFXInsertFXParam3, 428);
    editor->refreshLearnMarks();
    EXPECT_EQ(markedProbes(), std::set<std::int32_t>(third.begin(), third.end()));

    // Collecting one algorithm's third parameter collects every algorithm's third.
    Access::learnControls(*editor).clear();
    editor->collectLearnableControls(kitFX(5, 2));
    EXPECT_EQ(collectedProbes(), std::set<std::int32_t>(third.begin(), third.end()));
    // The tables are asked for the tag itself.
    EXPECT_EQ(kit->collected, std::set<std::int32_t>{kitFX(5, 2)});
    EXPECT_EQ(layers->collected, std::set<std::int32_t>{kitFX(5, 2)});
}

TEST_F(KeyboardLearnTest, ADrumKeyMappingMarksThatCellOfTheKitTableOnly) {
    setLayerChannelMode("Layer Num");
    const std::int32_t key5Volume = kDrumKey1Vol + 6 * 4;
    ASSERT_EQ(key5Volume, 58);
    mapController(40, key5Volume);
    editor->refreshLearnMarks();
    EXPECT_EQ(kit->marked, std::set<std::int32_t>{key5Volume});
    EXPECT_EQ(layers->marked, column(kLayer1Enable));  // the layer table: its enables only
}

TEST_F(KeyboardLearnTest, UnderLayerNumALayerTagCollectsItsColumnOverTheLayerTableOnly) {
    addProbes({layerVol(0), layerVol(9), layerVol(15), keyboardLayerId(9, kLayer1Pan)});
    setLayerChannelMode("Layer Num");
    Access::learnControls(*editor).clear();
    editor->collectLearnableControls(layerVol(9));
    EXPECT_EQ(collectedProbes(), (std::set<std::int32_t>{layerVol(0), layerVol(9), layerVol(15)}));
    EXPECT_EQ(layers->collected, column(kLayer1Vol));
    EXPECT_TRUE(kit->collected.empty());

    setLayerChannelMode("Ignore");
    Access::learnControls(*editor).clear();
    layers->collected.clear();
    editor->collectLearnableControls(layerVol(9));
    EXPECT_EQ(collectedProbes(), std::set<std::int32_t>{layerVol(9)});
    EXPECT_EQ(layers->collected, std::set<std::int32_t>{layerVol(9)});
}

}  // namespace
}  // namespace pagestest
