// The keyboard's value texts: device parameters by their plain value, the insert-effect rows by
// the selected algorithm, the control tags that carry names, and sound names from the banks.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/ValueCurve.h"
#include "device/InsertFX.h"
#include "keyboard/ParlunePlug.h"
#include "platform/Resources.h"

const platform::ResourceTable& parluneResources();

namespace {

using namespace parlune;

constexpr const char* kNothing = "(nothing)";

float normalizedOf(std::int32_t id, float plain) {
    const ParamInfo& row = parluneParamTable()[id];
    return valueCurveToNormalized(row.kind, row.min, row.max, plain);
}

// The text of `id` at a plain value; kNothing when nothing was written.
std::string valueText(Plug& plug, std::int32_t id, float plain, bool compact = false) {
    char text[64];
    vstCopyText(text, sizeof text, kNothing);
    plug.formatParameterValue(id, normalizedOf(id, plain), text, sizeof text, compact ? 1 : 0, -1);
    return text;
}

std::string displayText(Plug& plug, std::int32_t id, bool compact = false) {
    char text[64];
    vstCopyText(text, sizeof text, kNothing);
    plug.getParameterDisplayText(id, text, sizeof text, compact ? 1 : 0, -1);
    return text;
}

void setPlain(Plug& plug, std::int32_t id, float plain) {
    plug.setParameter(id, plug.plainToNormalized(id, plain));
}

// Column `column` (the id of layer 1 or drum key 1) of layer or key `index`.
std::int32_t layerId(std::int32_t layer, std::int32_t layer1Id) {
    return kLayerParams.idFor(layer, layer1Id);
}
std::int32_t drumKeyId(std::int32_t key, std::int32_t key1Id) {
    return kDrumKeyParams.idFor(key, key1Id);
}

class ParlunePlugTextsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setModuleResources(&parluneResources()); }
    void TearDown() override { platform::setModuleResources(nullptr); }
};

TEST_F(ParlunePlugTextsTest, DeviceParametersShowTheirPlainValues) {
    struct Case {
        std::int32_t id;
        float plain;
        bool compact;
        const char* expected;
    };
    const Case cases[] = {
        // Key columns of every layer as note names, the trigger controller as a CC.
        {kLayer1KbdLoThresh, 21, false, "A0"},
        {kLayer1KbdLoThresh, 108, false, "C8"},
        {kLayer1Filt1Breakpoint, 129, false, "A9"},
        {layerId(15, kLayer1RoloffKey), 60, false, "C4"},
        {layerId(7, kLayer1KbdHiThresh), 61, false, "C#4"},
        {layerId(3, kLayer1Filt2Breakpoint), 0, false, "C-1"},
        {layerId(4, kLayer1TrigCtrl), 7, false, "CC7"},
        // Channels count from 1; 16 of the keyboard channel is the base channel.
        {kKeyboardChan, 0, false, "1"},
        {kKeyboardChan, 15, false, "16"},
        {kKeyboardChan, 16, false, "BASE"},
        {kSysBaseChan, 0, false, "1"},
        {kSysBaseChan, 15, false, "16"},
        {kSysCtrl1, 1, false, "CC1"},
        {kSysCtrl4, 119, false, "CC119"},
        // Pitch-bend ranges enter their list at value + 12, modulo 27; 13 and 14 land past the
        // 25 entries and show their number.
        {kSysPBDownRange, 0, false, "OFF"},
        {kSysPBDownRange, 1, false, "1 UP"},
        {kSysPBDownRange, 12, false, "12 UP"},
        {kSysPBDownRange, 13, false, "13"},
        {kSysPBDownRange, 14, false, "14"},
        {kSysPBDownRange, 15, false, "12 DOWN"},
        {kSysPBDownRange, 24, false, "3 DOWN"},
        {kSoundPBDownRange, 12, false, "12 UP"},
        {kSysPBUpRange, 0, false, "OFF"},
        {kSysPBUpRange, 12, false, "12 DOWN"},
        {kSoundPBUpRange, 15, false, "12 UP"},
        {kSoundPBUpRange, 13, false, "13"},
        // FX buses, short and long.
        {kDrumKey1FXBus, 2, true, "Rev L"},
        {kDrumKey1FXBus, 2, false, "Light Reverb"},
        {drumKeyId(63, kDrumKey1FXBus), 5, true, "Dry"},
        {drumKeyId(20, kDrumKey1FXBus), 0, false, "Insert"},
        {kDrumKitDumpUseBankProg, 0, false, "SONG EDIT KIT"},
        {kDrumKitDumpUseBankProg, 1, false, "RTHM EDIT KIT"},
        {kDrumKitDumpUseBankProg, 2, false, "BANK/PROG"},
    };
    DummyPlug plug;
    for (const Case& c : cases)
        EXPECT_EQ(valueText(plug, c.id, c.plain, c.compact), c.expected)
            << "id " << c.id << " plain " << c.plain;
}

TEST_F(ParlunePlugTextsTest, OtherParametersFallBackToTheBaseAndOtherIdsWriteNothing) {
    DummyPlug plug;
    // Layer columns without a text of their own and a drum key's bank: the base's unit format.
    const auto baseText = [&](std::int32_t id, float plain) {
        char text[64] = "";
        plug.PlugBaseJSON::formatParameterValue(id, normalizedOf(id, plain), text, sizeof text, 0,
                                                -1);
        return std::string(text);
    };
    for (const auto& [id, plain] :
         {std::pair{layerId(2, kLayer1Vol), 100.0f}, std::pair{kDrumKey1Bank + 0, 4.0f},
          std::pair{layerId(9, kLayer1Vol), 3.0f}}) {
        EXPECT_EQ(valueText(plug, id, plain), baseText(id, plain)) << id;
        EXPECT_NE(valueText(plug, id, plain), kNothing) << id;
    }
    for (const std::int32_t id : {-1, std::int32_t{kNumParams}, std::int32_t{kKIFXAlgo1Param1}}) {
        char text[16] = "kept";
        plug.formatParameterValue(id, 0.5f, text, sizeof text, 0, -1);
        EXPECT_STREQ(text, "kept") << id;
    }
}

TEST_F(ParlunePlugTextsTest, ModulationDestinationNamesTheSelectedAlgorithmsParameter) {
    DummyPlug plug;
    // No kit algorithm: no destination.
    setPlain(plug, kKFXInsertFXAlgo, -1);
    ASSERT_EQ(plug.selectedInsertFXAlgorithm(InsertFXSide::kFirstSide), -1);
    EXPECT_EQ(valueText(plug, kKFXModDest, 0), "-");
    EXPECT_EQ(valueText(plug, kKFXModDest, 3), "-");

    const std::int32_t algorithm = 9;  // five parameters
    ASSERT_EQ(getInsertFXParamCount(algorithm), 5);
    setPlain(plug, kKFXInsertFXAlgo, algorithm);
    ASSERT_EQ(plug.selectedInsertFXAlgorithm(InsertFXSide::kFirstSide), algorithm);
    const auto& params = insertFXAlgorithms()[algorithm].params;
    EXPECT_EQ(valueText(plug, kKFXModDest, 0), params[0].name);
    EXPECT_EQ(valueText(plug, kKFXModDest, 4), params[4].name);
    EXPECT_EQ(valueText(plug, kKFXModDest, 5), "-");  // past the algorithm's parameters
    // The sound side reads its own algorithm.
    setPlain(plug, kSFXInsertFXAlgo, -1);
    EXPECT_EQ(valueText(plug, kSFXModDest, 0), "-");
    setPlain(plug, kSFXInsertFXAlgo, 1);
    EXPECT_EQ(valueText(plug, kSFXModDest, 20), insertFXAlgorithms()[1].params[20].name);
}

TEST_F(ParlunePlugTextsTest, InsertEffectRowsUseTheAlgorithmsDisplayCodes) {
    // The first parameter with the pan display: the formatter's own table.
    std::int32_t panAlgorithm = -1;
    std::int32_t panIndex = -1;
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms && panAlgorithm < 0; ++a)
        for (std::int32_t p = 0; p < getInsertFXParamCount(a); ++p)
            if (getInsertFXDisplayCode(a, p) == 8) {
                panAlgorithm = a;
                panIndex = p;
                break;
            }
    ASSERT_GE(panAlgorithm, 0);

    DummyPlug plug;
    const auto formatted = [&](std::int32_t a, std::int32_t p, float plain) {
        char text[64];
        vstCopyText(text, sizeof text, kNothing);
        plug.formatInsertFXValue(a, p, plain, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(formatted(panAlgorithm, panIndex, 50), "14 % LEFT");
    EXPECT_EQ(formatted(panAlgorithm, panIndex, 20), "62 % LEFT");
    EXPECT_EQ(formatted(panAlgorithm, panIndex, 127), "FULL RIGHT");
    EXPECT_EQ(formatted(panAlgorithm, panIndex, 64), "CENTER");
    // Outside the table: nothing.
    EXPECT_EQ(formatted(-1, 0, 0), kNothing);
    EXPECT_EQ(formatted(40, 0, 0), kNothing);
    EXPECT_EQ(formatted(9, 5, 0), kNothing);
    EXPECT_EQ(formatted(9, -1, 0), kNothing);
    // A label list read by plain value is bounded: a value past it, or below it, writes nothing.
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a)
        for (std::int32_t p = 0; p < getInsertFXParamCount(a); ++p)
            if (getInsertFXDisplayCode(a, p) == 23) {  // "ON", "OFF"
                EXPECT_EQ(formatted(a, p, 1), "OFF");
                EXPECT_EQ(formatted(a, p, 2), kNothing);
                EXPECT_EQ(formatted(a, p, -1), kNothing);
            }

    // A generic slot shows the block's stored value of the selected algorithm's parameter; the
    // block id shows the same without any algorithm selected.
    setPlain(plug, kKFXInsertFXAlgo, panAlgorithm);
    const std::int32_t blockId = insertFXParamId(kKIFXAlgo1Param1, panAlgorithm, panIndex);
    plug.setParameter(blockId, plug.plainToNormalized(blockId, 20));
    EXPECT_EQ(displayText(plug, blockId), "62 % LEFT");
    EXPECT_EQ(displayText(plug, kKFXInsertFXParam1 + panIndex), "62 % LEFT");
    // A slot past the algorithm's parameters has no text of its own: the base's number.
    const std::int32_t past = getInsertFXParamCount(panAlgorithm);
    if (past < kNumInsertFXGenericParams) {
        EXPECT_NE(displayText(plug, kKFXInsertFXParam1 + past), kNothing);
    }
    // The sound's block answers through its own ids.
    const std::int32_t soundId = insertFXParamId(kSIFXAlgo1Param1, panAlgorithm, panIndex);
    plug.setParameter(soundId, plug.plainToNormalized(soundId, 127));
    EXPECT_EQ(displayText(plug, soundId), "FULL RIGHT");
}

TEST_F(ParlunePlugTextsTest, NameTagsAndLiveControllersShowTheirModelValues) {
    DummyPlug plug;
    ASSERT_TRUE(plug.setName(kLayer1Name + 2, "Warm Pad"));
    ASSERT_TRUE(plug.setName(kSoundName, "Brass Stack"));
    ASSERT_TRUE(plug.setName(kDrumKitName, "Room Kit"));
    plug.setLayerWaveform(5, 17, 3, "SAW");
    EXPECT_EQ(displayText(plug, kLayer1Name + 2), "Warm Pad");
    EXPECT_EQ(displayText(plug, kSoundName), "Brass Stack");
    EXPECT_EQ(displayText(plug, kDrumKitName), "Room Kit");
    EXPECT_EQ(displayText(plug, kLayer1Waveform + 5), "SAW");
    EXPECT_EQ(displayText(plug, kSysexThrottle), "100 ms");
    // A scratch model has no editor, so no selected layer.
    EXPECT_EQ(displayText(plug, kGUISelectedLayer), kNothing);
    EXPECT_EQ(displayText(plug, 9999), kNothing);
}

TEST_F(ParlunePlugTextsTest, FactoryBanksNameTheirProgramsByBankNumber) {
    DummyPlug plug;
    struct Case {
        std::int32_t bank;
        std::int32_t program;
        const char* expected;
    };
    const Case cases[] = {
        {10, 0, "SongEditKit"},  // "prf010": members are objects holding the program number
        {10, 1, "RthmEditKit"},
        {10, 2, ""},
        {4, 11, "Sound 011"},  // "ROM004": members are the program numbers
        {24, 120, "Kit 120"},  // "EXP024-WORLD"
        {3, 0, ""},
        {-5, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plug.getProgramName(c.bank, c.program), c.expected) << c.bank << ":" << c.program;
}

}  // namespace
