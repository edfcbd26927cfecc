// The keyboard editor's central handler: the layer switches, the direct, generic and plain ways of
// setting each kind of id, the drum-key multi-selection and layer link spreading with the start
// values where the keyboard keeps them, insert effects, controllers and keys, and the command
// button that never becomes a parameter value.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "core/ValueCurve.h"
#include "device/InsertFX.h"
#include "faces/CTagUpdate.h"
#include "keyboard/ParluneParams.h"
#include "tables/DrumKitTable.h"

namespace pagestest {
namespace {

using Access = parlune::PlugEdTestAccess;
using namespace parlune;  // the keyboard's ids

// Drum key row r (0-based) of a key-1 id.
constexpr std::int32_t keyRow(std::int32_t row, std::int32_t key1Id) {
    return key1Id + 6 * row;
}

class KeyboardEditsTest : public KeyboardEditorTest {
protected:
    void SetUp() override {
        KeyboardEditorTest::SetUp();
        setLinking("UI Only");
    }
    void TearDown() override {
        if (kit) {
            Access::drumKitTableRef(*editor) = nullptr;
            delete kit;
        }
        KeyboardEditorTest::TearDown();
    }

    // The drum-kit table the page would hold (the editor stays closed).
    DrumKitTable& kitTable() {
        if (!kit) {
            kit = new DrumKitTable(CRect(0, 0, 400, 300), nullptr, kGUIDrumKitTable, editor, editor,
                                   nullptr, 0, 0, nullptr);
            kit->setRowCount(kNumDrumKeys);
            Access::drumKitTableRef(*editor) = kit;
        }
        return *kit;
    }

    void setLinking(const char* setting) {
        preferences().setString("Param Linking", setting);
        plug->readPreferences();
    }

    // The control edit as a control reports it; what the host heard is recorded from here on.
    void edit(std::int32_t tag, float value) {
        host.clear();
        CTagUpdate control(tag, value);
        editor->valueChanged(&control);
    }

    // Every (id, value) the host was told an automated value of, in order.
    std::vector<std::pair<std::int32_t, float>> automations() const {
        std::vector<std::pair<std::int32_t, float>> heard;
        for (const testsupport::HostCall& call : host.calls())
            if (call.opcode == audioMasterAutomate) heard.emplace_back(call.index, call.opt);
        return heard;
    }
    // The last value the host heard for an id; none when it heard nothing of it.
    std::optional<float> heard(std::int32_t id) const {
        std::optional<float> last;
        for (const auto& [index, value] : automations())
            if (index == id) last = value;
        return last;
    }

    float plainOf(std::int32_t id) { return plug->getParameterPlain(id); }
    void setPlainValue(std::int32_t id, float plain) {
        plug->setParameter(id, plug->plainToNormalized(id, plain));
    }

    DrumKitTable* kit = nullptr;
};

TEST_F(KeyboardEditsTest, LayerMuteAndSoloSetTheLayersEnableSwitch) {
    struct Case {
        std::int32_t tag;
        float value;
        std::int32_t enableId;
        float plain;
    };
    const Case cases[] = {
        {kLayer1Solo + 1, 1.0f, 579, 3.0f},  // layer 2 solo
        {kLayer1Solo + 1, 0.0f, 579, 1.0f},  // released: on again, not off
        {kLayer16Mute, 1.0f, keyboardLayer(16, kLayer1Enable), 2.0f},
        {kLayer16Mute, 0.0f, keyboardLayer(16, kLayer1Enable), 1.0f},
        {kLayer1Mute, 1.0f, kLayer1Enable, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        setPlainValue(c.enableId, 0.0f);
        edit(c.tag, c.value);
        EXPECT_FLOAT_EQ(plainOf(c.enableId), c.plain);
        ASSERT_EQ(automations().size(), 1u);
        EXPECT_EQ(automations()[0].first, c.enableId);
    }
}

TEST_F(KeyboardEditsTest, LayerLinkSwitchesActOnTheFocusColumn) {
    editor->focusLayerParam = kLayer1Vol;
    edit(kLayer1ParamLink + 4, 1.0f);
    EXPECT_TRUE(plug->isParamLinked(keyboardLayer(5, kLayer1Vol)));
    EXPECT_FALSE(plug->isParamLinked(kLayer1Vol));
    EXPECT_TRUE(editor->linkDisplayChanged.testAndClear());

    // The waveform focus links the layer's waveform tag.
    editor->focusLayerParam = kLayer1Waveform;
    edit(kLayer1ParamLink + 2, 1.0f);
    EXPECT_TRUE(plug->isParamLinked(kLayer1Waveform + 2));
    edit(kLayer1ParamLink + 2, 0.0f);
    EXPECT_FALSE(plug->isParamLinked(kLayer1Waveform + 2));

    // Without a focus parameter the switch touches no link.
    plug->clearAllLinks();
    editor->linkDisplayChanged.testAndClear();
    editor->focusLayerParam = -1;
    edit(kLayer1ParamLink + 4, 1.0f);
    for (std::int32_t id = 0; id < kNumParams; ++id) ASSERT_FALSE(plug->isParamLinked(id)) << id;
    EXPECT_FALSE(editor->linkDisplayChanged.isSet());
}

// Direct ids take the control's value as the normalised value; generic ids go through the
// framework's path, which reads an integer parameter's control value as a plain value. A value the
// two read differently tells the paths apart.
TEST_F(KeyboardEditsTest, EachIdIsSetDirectlyOrThroughTheFrameworksPath) {
    std::vector<std::int32_t> direct = {2,   7,   8,    9,    10,   418,  419,  422,  423,
                                        424, 2260, 2261, 2265, 2266, 2267, 464, 2301, 2302,
                                        2304, 2305};
    // The base channel and the keyboard channel are menus: their entries are plain values.
    std::vector<std::int32_t> generic = {0, 1, 3, 4, 5, 6, 2307};
    for (std::int32_t id = 11; id <= 31; ++id) generic.push_back(id);

    std::int32_t toldApart = 0;
    auto check = [&](std::int32_t id, bool isDirect) {
        SCOPED_TRACE(id);
        const bool integer = plug->getParameterKind(id) == kCurveInteger;
        // The first probe the paths read differently (an integer parameter over more than 0..1).
        float probe = 1.0f;
        for (float candidate : {1.0f, 0.25f})
            if (integer && plug->plainToNormalized(id, candidate) != candidate) {
                probe = candidate;
                break;
            }
        const float asPlain = integer ? plug->plainToNormalized(id, probe) : probe;
        if (asPlain != probe) ++toldApart;
        edit(id, probe);
        const std::optional<float> value = heard(id);
        ASSERT_TRUE(value.has_value());
        EXPECT_FLOAT_EQ(*value, isDirect ? probe : asPlain);
    };
    for (std::int32_t id : direct) check(id, true);
    for (std::int32_t id : generic) check(id, false);
    // The table proves something only where the paths differ: most menu ids are such.
    EXPECT_GT(toldApart, 10);
}

TEST_F(KeyboardEditsTest, MenusWhoseEntriesAreOffsetFromTheirPlainValues) {
    struct Case {
        std::int32_t tag;
        float entry;
        float plain;
    };
    const Case cases[] = {
        {kSoundNumLayers, 3.0f, 4.0f},  // the count shown as an index from 0
        {kSoundNumLayers, 0.0f, 1.0f},
        // Both algorithm menus show "none" first.
        {kKFXInsertFXAlgo, 0.0f, -1.0f},
        {kKFXInsertFXAlgo, 1.0f, 0.0f},
        {kKFXInsertFXAlgo, 6.0f, 5.0f},
        {kSFXInsertFXAlgo, 0.0f, -1.0f},
        {kSFXInsertFXAlgo, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " entry " << c.entry);
        setPlainValue(c.tag, 2.0f);
        edit(c.tag, c.entry);
        EXPECT_FLOAT_EQ(plainOf(c.tag), c.plain);
        EXPECT_TRUE(heard(c.tag).has_value());
    }
}

TEST_F(KeyboardEditsTest, ADrumKeyEditMovesEverySelectedKeyByTheSameDelta) {
    DrumKitTable& table = kitTable();
    const std::int32_t row2 = keyRow(2, kDrumKey1Vol), row5 = keyRow(5, kDrumKey1Vol),
                       row9 = keyRow(9, kDrumKey1Vol), row4 = keyRow(4, kDrumKey1Vol);
    for (std::int32_t row : {2, 5, 9}) table.setRowSelected(row, true);

    // From a menu: the keys move from where they are.
    plug->setParameter(row2, 0.2f);
    plug->setParameter(row5, 0.3f);
    plug->setParameter(row9, 0.6f);
    plug->setParameter(row4, 0.1f);
    edit(row5, 0.5f);
    EXPECT_NEAR(plug->getParameter(row2), 0.4f, 0.01f);
    EXPECT_NEAR(plug->getParameter(row5), 0.5f, 0.01f);
    EXPECT_NEAR(plug->getParameter(row9), 0.8f, 0.01f);
    EXPECT_NEAR(plug->getParameter(row4), 0.1f, 0.01f);  // not selected

    // Inside a drag: from the start values the gesture recorded, which the keyboard keeps after
    // the layers' 16 entries.
    Access::recordGesture(*editor, row5, {row2, row9});
    editor->gestureStartValues.fill(0.0f);
    editor->gestureStartValues[16 + 2] = 0.1f;
    editor->gestureStartValues[16 + 5] = 0.3f;
    editor->gestureStartValues[16 + 9] = 0.7f;
    edit(row5, 0.4f);
    EXPECT_NEAR(plug->getParameter(row2), 0.2f, 0.01f);
    EXPECT_NEAR(plug->getParameter(row9), 0.8f, 0.01f);
    EXPECT_NEAR(plug->getParameter(row5), 0.4f, 0.01f);
    Access::forgetGestures(*editor);
}

TEST_F(KeyboardEditsTest, TheFXBusGoesToEverySelectedKeyAndNoneFromAnUnselectedRow) {
    DrumKitTable& table = kitTable();
    const std::int32_t bus2 = keyRow(2, kDrumKey1FXBus), bus7 = keyRow(7, kDrumKey1FXBus),
                       bus4 = keyRow(4, kDrumKey1FXBus);
    for (std::int32_t id : {bus2, bus7, bus4}) setPlainValue(id, 0.0f);
    table.setRowSelected(2, true);
    table.setRowSelected(7, true);

    edit(bus2, 2.0f);  // the bus menu's plain value
    EXPECT_FLOAT_EQ(plainOf(bus2), 2.0f);
    EXPECT_FLOAT_EQ(plainOf(bus7), 2.0f);
    EXPECT_FLOAT_EQ(plainOf(bus4), 0.0f);

    edit(bus4, 1.0f);
    EXPECT_FLOAT_EQ(plainOf(bus4), 0.0f);
    EXPECT_FLOAT_EQ(plainOf(bus2), 2.0f);
    EXPECT_TRUE(automations().empty());
}

TEST_F(KeyboardEditsTest, WithoutADrumKitTableADrumKeyIdTakesTheFrameworksPath) {
    // (A page without the kit table: the control's value is read as the framework reads it.)
    const std::int32_t vol = keyRow(3, kDrumKey1Vol);
    ASSERT_EQ(plug->getParameterKind(vol), kCurveInteger);
    ASSERT_GE(plug->getParameterMax(vol), 3.0f);
    edit(vol, 3.0f);
    EXPECT_FLOAT_EQ(plainOf(vol), 3.0f);
    EXPECT_TRUE(heard(vol).has_value());
}

TEST_F(KeyboardEditsTest, LinkedLayerEditsSpreadFromTheLayersStartValues) {
    const std::int32_t vol1 = kLayer1Vol, vol3 = keyboardLayer(3, kLayer1Vol),
                       vol5 = keyboardLayer(5, kLayer1Vol);
    ASSERT_TRUE(plug->isParamLinkable(vol1));
    for (std::int32_t id : {vol1, vol3, vol5}) plug->setParameter(id, 0.5f);
    for (std::int32_t id : {vol1, vol3, vol5}) plug->setParamLinked(id, true);

    // A drag of layer 3 from 0.4 to 0.5: the start values sit at the layers' entries 0-15.
    Access::recordGesture(*editor, vol3, {vol1, vol5});
    editor->gestureStartValues.fill(0.0f);
    editor->gestureStartValues[0] = 0.2f;
    editor->gestureStartValues[2] = 0.4f;
    editor->gestureStartValues[4] = 0.95f;
    edit(vol3, 0.5f);
    Access::forgetGestures(*editor);
    EXPECT_NEAR(plug->getParameter(vol1), 0.3f, 0.01f);
    EXPECT_NEAR(plug->getParameter(vol3), 0.5f, 0.01f);
    EXPECT_NEAR(plug->getParameter(vol5), 1.0f, 0.01f);  // clamped

    // A menu column: every other linked layer takes the same plain value once.
    const std::int32_t mode2 = keyboardLayer(2, kLayer1FilterMode),
                       mode7 = keyboardLayer(7, kLayer1FilterMode);
    setPlainValue(mode2, 0.0f);
    setPlainValue(mode7, 0.0f);
    plug->setParamLinked(mode2, true);
    plug->setParamLinked(mode7, true);
    edit(mode2, 2.0f);
    EXPECT_FLOAT_EQ(plainOf(mode2), 2.0f);
    EXPECT_FLOAT_EQ(plainOf(mode7), 2.0f);
    const auto heardIds = automations();
    EXPECT_EQ(std::count_if(heardIds.begin(), heardIds.end(),
                            [&](const auto& a) { return a.first == mode7; }),
              1);

    // With "UI+Automate" the model spreads; the host hears the edited layer only.
    setLinking("UI+Automate");
    edit(vol3, 0.6f);
    ASSERT_EQ(automations().size(), 1u);
    EXPECT_EQ(automations()[0].first, vol3);
    EXPECT_NEAR(plug->getParameter(vol1), 0.6f, 0.01f);
}

TEST_F(KeyboardEditsTest, InsertEffectIdsAreLookedUpInTheirOwnBlock) {
    // The plain kinds go through the framework's path, the others are set as delivered.
    auto expectKindRule = [&](std::int32_t id, std::int32_t block) -> bool {
        SCOPED_TRACE(id);
        const std::int32_t row = id - block;
        const std::int32_t algorithm = insertFXAlgorithmOfRow(row);
        const std::int32_t kind =
            getInsertFXDisplayCode(algorithm, row - getInsertFXAlgorithmStart(algorithm));
        const bool plainKind = kind == 14 || kind == 18 || kind == 19 || kind == 20 || kind == 21 ||
                               kind == 23 || kind == 24 || kind == 27 || kind == 28 || kind == 29 ||
                               kind == 33;
        const bool integer = plug->getParameterKind(id) == kCurveInteger;
        edit(id, 1.0f);
        const std::optional<float> value = heard(id);
        EXPECT_TRUE(value.has_value());
        EXPECT_FLOAT_EQ(value.value_or(-1.0f), plainKind && integer ? plug->plainToNormalized(id, 1.0f) : 1.0f);
        return plainKind;
    };
    ASSERT_EQ(getInsertFXDisplayCode(9, 4), 14);  // a two-state kind
    // 4529 is the sound block's first parameter (algorithm 0), not row 801 of the kit's.
    expectKindRule(4529, kSIFXAlgo1Param1);
    EXPECT_TRUE(expectKindRule(insertFXParamId(kSIFXAlgo1Param1, 9, 4), kSIFXAlgo1Param1));
    EXPECT_TRUE(expectKindRule(insertFXParamId(kKIFXAlgo1Param1, 9, 4), kKIFXAlgo1Param1));
    EXPECT_FALSE(expectKindRule(insertFXParamId(kKIFXAlgo1Param1, 0, 4), kKIFXAlgo1Param1));
    EXPECT_FALSE(expectKindRule(insertFXParamId(kSIFXAlgo1Param1, 0, 4), kSIFXAlgo1Param1));
}

TEST_F(KeyboardEditsTest, ControllersPitchBendAndKeys) {
    struct Case {
        std::int32_t tag;
        float position;
        std::int32_t sent;
    };
    const Case cases[] = {
        {kPitchBend, 0.0f, -8192}, {kPitchBend, 0.5f, 0},  {kPitchBend, 1.0f, 8191},
        {kModWheel, 0.5f, 64},     {kModWheel, 1.0f, 127}, {kCtrl4, 0.75f, 95},
        {kCtrl1, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " at " << c.position);
        edit(c.tag, c.position);
        EXPECT_EQ(plug->lastControllerValue(c.tag), c.sent);
    }

    // The on-screen keys play their note on the keyboard channel.
    host.takeProcessedEvents();
    edit(kGUIKey0 + 60, 1.0f);
    edit(kGUIKey0 + 60, 0.0f);
    plug->processReplacing(nullptr, nullptr, 0);
    std::vector<std::pair<int, int>> notes;
    for (const testsupport::RecordedEvent& e : host.takeProcessedEvents())
        if (e.type == kVstMidiType && (e.bytes[0] & 0xE0) == 0x80)
            notes.emplace_back(e.bytes[0] & 0xF0, e.bytes[1]);
    EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{0x90, 60}, {0x80, 60}}));
}

TEST_F(KeyboardEditsTest, SaveDefaultSoundPressesNeverBecomeParameterValues) {
    const float kitFirst = plug->getParameter(kKIFXAlgo1Param1);
    for (float value : {1.0f, 0.0f}) {
        edit(kGUISaveDefaultSound, value);
        EXPECT_TRUE(automations().empty()) << value;
    }
    EXPECT_EQ(plug->getParameter(kGUISaveDefaultSound), 0.0f);
    EXPECT_EQ(plug->getParameter(kKIFXAlgo1Param1), kitFirst);
    EXPECT_EQ(plug->stateModified.load(), 1);
}

}  // namespace
}  // namespace pagestest
