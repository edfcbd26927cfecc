/*
 * Answers what a keyboard id belongs to: its parameter group, the source of its description and
 * the starting values of a program. The group comes from the identifier's text, while the
 * description is found by range, first as a source with an index and then as a row. Fresh program
 * values start from the device table, and the shared insert-effect object adds those of its two
 * blocks. That object is created once from the two id lists below.
 */
#include "keyboard/ParluneParams.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace parlune {

namespace {

// The groups by identifier prefix, tested in this order: System, drum kit effects, drum kit
// (keys and dump targets), sound, sound effects and the layers 1-16 (6-21).
constexpr IdentifierGroupRule kGroupRules[] = {
    {"kSys", 1}, {"kKF", 3}, {"kDr", 2}, {"kSound", 4}, {"kSFX", 5}, {"kLayer", 5, true},
};

}  // namespace

// Called for each row while the parameter table is being built, so it must work from the text and
// the fixed rules alone and not ask for the table.
std::int32_t parluneGroupForIdentifier(const char* identifier) {
    return groupForIdentifier(identifier, kGroupRules);
}

const std::vector<std::string>& parluneGroupNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list{"System", "Drum Kit", "Drum Kit FX", "Sound", "Sound FX"};
        // The layers follow the five fixed names, so Layer1 is entry 5 and belongs to group 6, and
        // the list ends with 21 names.
        for (std::int32_t layer = 1; layer <= kNumLayers; ++layer)
            list.push_back("Layer" + std::to_string(layer));
        return list;
    }();
    return names;
}

// ---- Programs ----------------------------------------------------------------------------------

std::vector<float> parluneProgramDefaults() {
    // All 3910 places must exist before writeDefaults runs, because the blocks' values belong
    // behind the 2308 device parameters.
    std::vector<float> values(static_cast<std::size_t>(kProgramValues), 0.0f);
    const ParamInfo* table = parluneParamTable();
    for (std::int32_t id = 0; id < kNumParams; ++id)
        values[static_cast<std::size_t>(id)] = table[id].normalized;
    keyboardInsertFX().writeDefaults(values);
    return values;
}

// ---- Descriptions ------------------------------------------------------------------------------

ParamSourceRef paramSourceOf(std::int32_t id) {
    // Block indexes count from the block's first id: 4529 gives the sound block with index 0. The
    // ranges do not overlap.
    if (id >= kKIFXAlgo1Param1 && id <= kKIFXAlgo40Param32)
        return {ParamSource::kKitInsertFX, id - kKIFXAlgo1Param1};
    if (id >= kSIFXAlgo1Param1 && id <= kSIFXAlgo40Param32)
        return {ParamSource::kSoundInsertFX, id - kSIFXAlgo1Param1};
    if (isWaveformTag(id)) return {ParamSource::kLayerWaveform, id - kLayer1Waveform};
    if (id >= 0 && id < kNumParams) return {ParamSource::kDeviceTable, id};
    return {};
}

ParamInfo describeParam(std::int32_t id, const InsertFXBlock& kit, const InsertFXBlock& sound) {
    // The index has already been checked against its range here, so the cases below use it
    // directly.
    const ParamSourceRef ref = paramSourceOf(id);
    switch (ref.source) {
        case ParamSource::kKitInsertFX:
            return kit.row(ref.index);
        case ParamSource::kSoundInsertFX:
            return sound.row(ref.index);
        case ParamSource::kDeviceTable:
            return parluneParamTable()[ref.index];
        case ParamSource::kLayerWaveform: {
            ParamInfo info{};
            std::snprintf(info.name, sizeof info.name, "Layer %d Waveform",
                          static_cast<int>(ref.index + 1));
            info.kind = kCurveLinear;
            // The code is carried bit for bit. Converting it as a number could lose low bits,
            // since a float holds only 24 significant ones.
            info.value = std::bit_cast<float>(kDefaultWaveCode);
            info.normalized = info.value;
            return info;
        }
        case ParamSource::kNone:
            break;
    }
    ParamInfo none{};
    none.kind = -1;
    return none;
}

// ---- Insert effects ----------------------------------------------------------------------------

namespace {

// The values are matched by position, so both lists must keep the field order of InsertFXSideIds.
constexpr InsertFXSideIds kKitIds{
    kKFXInsertFXAlgo,   kKFXInsertFXParam1, kKIFXAlgo1Param1, kKitIFXProgramOffset,
    kKFXModSource,      kKFXModDest,        kKFXModDestMin,   kKFXModDestMax,
    kKFXInsertInputMix, kKFXChorusMix,      kKFXReverbAmt,
};
constexpr InsertFXSideIds kSoundIds{
    kSFXInsertFXAlgo,   kSFXInsertFXParam1, kSIFXAlgo1Param1, kSoundIFXProgramOffset,
    kSFXModSource,      kSFXModDest,        kSFXModDestMin,   kSFXModDestMax,
    kSFXInsertInputMix, kSFXChorusMix,      kSFXReverbAmt,
};

// The six modulation parameters of a side are consecutive, as InsertFXSideIds requires.
static_assert(kKFXModDestMax - kKFXModSource + 1 == 6);
static_assert(kSFXModDestMax - kSFXModSource + 1 == 6);
// With the kit's source at 416, the destination must be 417 and its range 420-421.
static_assert(kKFXModDest == kKFXModSource + 1 && kKFXModDestMin == kKFXModSource + 4);
static_assert(kSFXModDest == kSFXModSource + 1 && kSFXModDestMin == kSFXModSource + 4);

}  // namespace

// The table is passed as a function, not as a pointer to its rows. The kit's ids must come first,
// because the sides are told apart by position.
const InsertFXBlocks& keyboardInsertFX() {
    static const InsertFXBlocks blocks(
        InsertFXLayout{kKitIds, kSoundIds, kProgramValues, false, &parluneParamTable});
    return blocks;
}

}  // namespace parlune
