/*
 * Turns parameter values and tag ids into the rack's display texts. Two dispatchers, one for
 * device parameters at a given normalised value and one for tags read from the model's current
 * state, return an optional string; the public functions at the end copy it out or answer false so
 * that the caller can fall back. A device parameter first goes through its table row's value
 * curve, then is tested against the repeated part, drum-key and layer blocks, the two
 * insert-effect sides and finally the single ids. Insert-effect texts depend on the algorithm
 * selected at the time of the call, so nothing is cached here.
 */
#include "rack/RackParamText.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/ValueCurve.h"
#include "device/DeviceTexts.h"
#include "device/DumpInsertFX.h"
#include "device/InsertFX.h"
#include "device/InsertFXBlocks.h"
#include "kit/vst2/AEffect.h"
#include "rack/RackInsertFX.h"
#include "rack/RackParams.h"

namespace tobrace {
namespace {

using Text = std::optional<std::string>;

std::string numberText(std::int32_t value) {
    return std::to_string(value);
}

// Index into a label list of `count` entries: the value taken modulo the count, never negative.
std::size_t labelIndex(std::int32_t value, std::size_t count) {
    // The count is made signed before the division, because a negative value mixed with an
    // unsigned count would be converted to a huge positive number.
    const auto n = static_cast<std::int64_t>(count);
    // The first remainder keeps the sign of the value, so the count is added and the remainder
    // taken again: -1 in a list of 13 gives -1, then 12, the last entry.
    return static_cast<std::size_t>(((value % n) + n) % n);
}

template <std::size_t N>
std::string label(const std::array<const char*, N>& list, std::int32_t value) {
    // An out-of-range value wraps round to another label instead of reading past the array.
    return list[labelIndex(value, N)];
}

// ---- Label lists ---------------------------------------------------------------------------

constexpr std::array<const char*, 13> kSyncShort = {
    "PROGRAM",  "NORMAL", "1/1",      "1/1 TRIP", "1/2",       "1/2 TRIP", "1/4",
    "1/4 TRIP", "1/8",    "1/8 TRIP", "1/16",     "1/16 TRIP", "1/32"};
// Must keep the order of kSyncShort, since the same value indexes either list depending on
// shortForm.
constexpr std::array<const char*, 13> kSyncLong = {
    "Program",     "Normal",         "Whole Note",     "Whole Triplet",
    "Half Note",   "Half Triplet",   "Quarter Note",   "Quarter Triplet",
    "Eighth Note", "Eighth Triplet", "Sixteenth Note", "Sixteenth Triplet",
    "32nd Note"};

constexpr std::array<const char*, 48> kPitchTables = {
    "Program",     "System",      "EqualTemper", "Pythagrn-C",  "Just Int-C",   "Meantone-C",
    "Wrkmeistr-C", "Vallotti-C",  "Grk-Diatonc", "Grk-Chromat", "Grk-Enharm",   "Turkish-A",
    "Arabic-1",    "Arabic-2",    "Arabic-3",    "Arabic-4",    "Java-Pelog1",  "Java-Pelog2",
    "Java-Pelog3", "Java-Slndro", "Java-Combi",  "Indian-Raga", "Tibetan",      "Chinese-1",
    "Chinese-2",   "Thailand",    "24-Tone-Equ", "19-Tone-Equ", "31-Tone-Equ",  "53-Tone-Equ",
    "Harmonic",    "CarlosAlpha", "CarlosBeta",  "CarlosGamma", "Partch-43",    "Reverse",
    "Bagpipe",     "ShonaMbira1", "ShonaMbira2", "SuperJust",   "88CET",        "Pierce",
    "WS1",         "WS2",         "WS3",         "Stretch",     "RandomDetune", "RAM"};

constexpr std::array<const char*, 3> kGlideModes = {"Program", "Off", "On"};
constexpr std::array<const char*, 4> kPressureModes = {"Off", "Auto", "Channel", "Key"};
constexpr std::array<const char*, 4> kPartEnables = {"Off", "On", "Mute", "Solo"};

// A part's pitch-bend range list of 27 entries: "12 <toward>" ... "1 <toward>", "OFF", "SYSTEM",
// "PROGRAM", "1 <away>" ... "12 <away>".
std::string partBendRangeText(std::int32_t value, const char* toward, const char* away) {
    // Examples with toward "UP" and away "DOWN": 0 gives "12 UP", 11 gives "1 UP", 15 gives "1
    // DOWN" and 26 gives "12 DOWN". The three named entries sit in the middle, at 12 to 14.
    const auto index = static_cast<std::int32_t>(labelIndex(value, 27));
    if (index < 12) return numberText(12 - index) + " " + toward;
    if (index == 12) return "OFF";
    if (index == 13) return "SYSTEM";
    if (index == 14) return "PROGRAM";
    return numberText(index - 14) + " " + away;
}

// The system's and the sound's pitch-bend range list, entered at value + 12.
std::string bendRangeText(std::int32_t value, bool upList) {
    // Values -12 to 12 become entries 0 to 24; anything beyond wraps, so 13 lands on entry 0
    // again.
    return pitchBendRangeText(upList, static_cast<std::int32_t>(labelIndex(value + 12, 25)));
}

// The reverb damping and bandwidth curve: 100 Hz steps up to 8, then 0.1 kHz steps from 1.0 kHz
// up to 43 (4.4 kHz), then 0.2 kHz steps.
std::string reverbFrequencyText(double v, std::int32_t n) {
    // The three pieces join without a jump: 8 gives 900 Hz, 9 gives 1.0 kHz, 43 gives 34 * 0.1 +
    // 1.0 = 4.4 kHz and 44 gives 4.6 kHz.
    if (v <= 8) return numberText((n + 1) * 100) + " Hz";
    const double kHz = v <= 43 ? (v - 9) * 0.1 + 1.0 : (v - 43) * 0.2 + 4.4;
    return fixedDecimalText(kHz, 1) + " kHz";
}

// The part delay offset curve in milliseconds.
std::int32_t delayOffsetMs(std::int32_t n) {
    // Each piece carries on from the end of the one before with a coarser step: 50 gives 50, 51
    // gives 55, 100 gives 300, 101 gives 325, 108 gives 500, 109 gives 550, 116 gives 900 and 117
    // gives 1000.
    if (n <= 50) return n;
    if (n <= 100) return (n - 40) * 5;
    if (n <= 108) return (n - 88) * 25;
    if (n <= 116) return (n - 98) * 50;
    return (n - 107) * 100;
}

// ---- Insert effects ------------------------------------------------------------------------

// Whether `index` is a parameter of `algorithm` (-1 = none selected).
bool hasInsertFXParam(std::int32_t algorithm, std::int32_t index) {
    return index >= 0 && index < getInsertFXParamCount(algorithm);
}

// Text of an algorithm parameter at a plain value, by its display code.
std::string insertFXPlainText(const RackTextModel& model, std::int32_t algorithm,
                              std::int32_t index, float plain) {
    // Starts out as an empty string, so the result is still well defined if the model writes
    // nothing.
    char buffer[64] = "";  // texts are at most 63 characters
    model.formatInsertFXParamValue(algorithm, index, plain, buffer, sizeof buffer);
    return buffer;
}

// Text of a parameter of the selected algorithm at a normalised value, through the algorithm
// parameter's own range and display code; nothing when the algorithm has no such parameter.
Text insertFXValueText(const RackTextModel& model, std::int32_t algorithm, std::int32_t index,
                       float normalized) {
    // Keeps the promise made in RackInsertFXTexts that the index belongs to the algorithm whenever
    // its methods are called.
    if (!hasInsertFXParam(algorithm, index)) return std::nullopt;
    return insertFXPlainText(model, algorithm, index,
                             model.insertFXParamToPlain(algorithm, index, normalized));
}

// The insert-effect rows of one side: the modulation destination by the algorithm parameter's
// name, its range limits and the 32 generic parameters by the algorithm parameter's own text.
Text insertFXSideText(const RackTextModel& model, InsertFXSide side, std::int32_t id,
                      float normalized, std::int32_t n) {
    const InsertFXSideIds& ids = rackInsertFX().sideIds(side);
    // The selected algorithm, or -1 when none (the sound's algorithm may be -1).
    const std::int32_t algorithm = insertFXAlgorithmIndex(model.plainValueOf(ids.algorithm));
    // The value of the destination parameter is itself a parameter index. One that the current
    // algorithm doesn't have, for instance after a change to an algorithm with fewer parameters,
    // shows as a dash.
    if (id == ids.modDest)
        return hasInsertFXParam(algorithm, n) ? model.insertFXParamName(algorithm, n) : "-";
    // The limits have no unit of their own: they are normalised positions within the destination
    // parameter's range, so they are shown in that parameter's text.
    if (id == ids.modDestMin || id == ids.modDestMax) {
        // The destination is read from the model because the value passed in belongs to the limit
        // being formatted.
        const std::int32_t dest = truncToInt32(model.plainValueOf(ids.modDest));
        return insertFXValueText(model, algorithm, dest, normalized);
    }
    // The distance from the first generic id is the index within the algorithm. A generic slot
    // that the algorithm doesn't use yields no text, and the caller's search goes on.
    if (id >= ids.firstGeneric && id < ids.firstGeneric + kNumInsertFXGenericParams)
        return insertFXValueText(model, algorithm, id - ids.firstGeneric, normalized);
    return std::nullopt;
}

// Algorithm and parameter index of an insert-effect block id, or false for any other id.
bool blockRowOf(std::int32_t id, std::int32_t& algorithm, std::int32_t& index) {
    // On false both outputs keep their old values, so callers must test the result before using
    // them.
    const auto block = rackInsertFX().blockRowOf(id);
    if (!block) return false;
    algorithm = insertFXAlgorithmOfRow(block->row);
    // Rows run through the block algorithm after algorithm, so taking away the algorithm's first
    // row leaves the parameter's index within it.
    index = block->row - getInsertFXAlgorithmStart(algorithm);
    return true;
}

// ---- Device parameters ---------------------------------------------------------------------

Text partColumnText(std::int32_t part1Id, double v, std::int32_t n, bool shortForm) {
    // Every part shares these cases, because the caller has already folded the id back to its Part
    // 1 counterpart. Values 0 to 15 of the channel read 1 to 16.
    switch (part1Id) {
        case kPart1MIDIChan:
            return n == 16 ? "STAK" : numberText(n + 1);
        case kPart1FXBus:
            return fxBusName(n, shortForm);
        case kPart1LFONoiseSync:
            return label(shortForm ? kSyncShort : kSyncLong, n);
        case kPart1PitchTable:
            return label(kPitchTables, n);
        case kPart1GlideMode:
            return label(kGlideModes, n);
        case kPart1PressureMode:
            return label(kPressureModes, n);
        case kPart1Enable:
            return label(kPartEnables, n);
        case kPart1PBUpRange:
            return partBendRangeText(n, "UP", "DOWN");
        case kPart1PBDownRange:
            return partBendRangeText(n, "DOWN", "UP");
        // Worked through: -128 gives 0 - 50 = -50, 0 gives 49.7 - 50, which rounds to 0, and 127
        // gives 99 - 50 = 49.
        case kPart1FineTune:
            // The device's -128..127 shown on its -50..49 cents scale.
            return numberText(static_cast<std::int32_t>(std::lround((v + 128) * 99 / 255 - 50))) +
                   " cents";
        case kPart1DelayOffset:
            return numberText(delayOffsetMs(n)) + " ms";
        case kPart1KeyRangeLo:
        case kPart1KeyRangeHi:
            return noteName(n);
        default:
            return std::nullopt;
    }
}

// Expects an id within the table, which formatRackParamValue checks first. The order of the tests
// matters: part, drum-key and layer ids return at once, while an insert-effect side without a text
// lets the search continue to the switch.
Text deviceParamText(const RackTextModel& model, std::int32_t id, float normalized,
                     bool shortForm) {
    const ParamInfo& row = rackParamTable()[id];
    const double v = valueCurveToPlain(row.kind, row.min, row.max, normalized);
    // The whole number picks list entries, while v keeps any fraction for the scaled texts such as
    // Hz and ms.
    const std::int32_t n = truncToInt32(v);

    if (kPartParams.contains(id))
        return partColumnText(kPartParams.firstGroupIdOf(id), v, n, shortForm);
    if (kDrumKeyParams.contains(id)) {
        if (kDrumKeyParams.firstGroupIdOf(id) == kDrumKey1FXBus) return fxBusName(n, shortForm);
        return std::nullopt;
    }
    if (kLayerParams.contains(id)) return layerColumnText(kLayerParams.columnOf(id), n);
    for (const InsertFXSide side : {InsertFXSide::kPerformance, InsertFXSide::kSound})
        if (Text text = insertFXSideText(model, side, id, normalized, n)) return text;

    switch (id) {
        case kKeyboardChan:
            return n == 16 ? "STAK" : numberText(n + 1);
        case kSysPBUpRange:
        case kSoundPBUpRange:
            return bendRangeText(n, true);
        case kSysPBDownRange:
        case kSoundPBDownRange:
            return bendRangeText(n, false);
        case kSysStakChan:
            return numberText(n + 1);
        case kSysCtrl1:
        case kSysCtrl2:
        case kSysCtrl3:
        case kSysCtrl4:
            return "CC" + numberText(n);
        case kFXInsertCtrlPart:
            return n == 0 ? "OFF" : "PART " + numberText(n);
        case kFXChorusLFORate:
            // Tenths of a hertz up to 100, then steps of 2 Hz: 5 gives 0.5, 100 gives 10.0 and 101
            // gives 12.0.
            return fixedDecimalText(v <= 100 ? v / 10 : (v - 100) * 2 + 10, 1) + " Hz";
        case kFXChorusDepth:
        case kFXChorusCenter:
            return fixedDecimalText(v / 10, 1) + " ms";
        case kFXChorusSpread:
            // Counts down through the middle: 0 gives "5", 4 gives "1", 5 gives "M" and 6 gives
            // "-1".
            return n == 5 ? "M" : numberText(5 - n);
        case kFXReverbDecay:
            return fixedDecimalText(v / 10, 1) + " sec";
        case kFXReverbHFDamp:
        case kFXReverbHFBW:
            return reverbFrequencyText(v, n);
        case kDrumKitDumpUseBankProg:
            // The dump engine asks the normalised value too: anything but 0 selects the bank.
            return normalized != 0.0f ? "BANK/PROG" : "PERF EDIT KIT";
        default:
            return std::nullopt;
    }
}

// "%03d : %03d" in place of a sound name nobody knows.
std::string programNameOrNumbers(const RackTextModel& model, std::int32_t bankId,
                                 std::int32_t progId) {
    const std::int32_t bank = truncToInt32(model.plainValueOf(bankId));
    const std::int32_t program = truncToInt32(model.plainValueOf(progId));
    std::string name = model.getProgramName(bank, program);
    if (!name.empty()) return name;
    char buffer[32];
    // Bank 3, program 7 reads "003 : 007". Two 32-bit numbers of at most 11 characters, the
    // separator and the terminator need 26 bytes, so the buffer cannot overflow.
    std::snprintf(buffer, sizeof buffer, "%03d : %03d", bank, program);
    return buffer;
}

// Layer names are 16 characters on the device.
std::string layerNameText(const RackTextModel& model, std::int32_t layer) {
    std::string name = model.layerName(layer);
    if (name.size() > 16) name.resize(16);
    return name;
}

// Takes no value argument: whatever a tag shows is fetched from the model, and block parameters
// are already plain there, so they skip the conversion from normalised values.
Text tagText(const RackTextModel& model, std::int32_t id) {
    std::int32_t algorithm = 0;
    std::int32_t index = 0;
    if (blockRowOf(id, algorithm, index))
        return insertFXPlainText(model, algorithm, index, model.plainValueOf(id));
    if (id >= kLayer1Waveform && id <= kLayer16Waveform)
        return model.layerWaveName(id - kLayer1Waveform);
    if (id >= kPart1PatchName && id <= kPart16PatchName) {
        // The tag's offset is the zero-based part, which selects that part's own bank and program
        // parameters for the lookup.
        const std::int32_t part = id - kPart1PatchName;
        return programNameOrNumbers(model, kPartParams.idFor(part, kPart1Bank),
                                    kPartParams.idFor(part, kPart1Prog));
    }
    if (id >= kDrumKey1PatchName && id < kDrumKey1PatchName + kNumDrumKeys) {
        const std::int32_t key = id - kDrumKey1PatchName;
        return programNameOrNumbers(model, kDrumKeyParams.idFor(key, kDrumKey1Bank),
                                    kDrumKeyParams.idFor(key, kDrumKey1Prog));
    }
    if (id >= kLayer1Name && id <= kLayer16Name) return layerNameText(model, id - kLayer1Name);
    switch (id) {
        case kGUISelectedLayer: {
            const std::int32_t layer = model.selectedLayer();
            // Covers the -1 reported without an editor, and keeps layerName within its range of 0
            // to 15.
            if (layer < 0 || layer >= kNumLayers) return std::nullopt;
            return numberText(layer + 1) + " : " + layerNameText(model, layer);
        }
        case kPerformanceName:
            return model.performanceName();
        case kSoundName:
            return model.soundName();
        case kDrumKitName:
            return model.drumKitName();
        case kSysexThrottle:
            return numberText(truncToInt32(model.sysexThrottleMs())) + " ms";
        case kPitchBend:
        case kModWheel:
        case kCtrl1:
        case kCtrl2:
        case kCtrl3:
        case kCtrl4:
            return numberText(model.liveControllerValue(id));
        default:
            return std::nullopt;
    }
}

bool put(const Text& out, char* text, std::size_t size) {
    // A missing text differs from an empty one: the first leaves the buffer alone and answers
    // false, the second writes an empty string and answers true.
    if (!out) return false;
    vstCopyText(text, size, out->c_str());
    return true;
}

}  // namespace

bool formatRackParamValue(const RackTextModel& model, std::int32_t id, float normalized,
                          bool shortForm, char* text, std::size_t size) {
    // Must come before the dispatch, which uses the id as an index into the parameter table.
    if (id < 0 || id >= kNumParams) return false;
    return put(deviceParamText(model, id, normalized, shortForm), text, size);
}

bool formatRackTagText(const RackTextModel& model, std::int32_t id, char* text, std::size_t size) {
    return put(tagText(model, id), text, size);
}

// Needs just the algorithm descriptions rather than a whole RackTextModel, since a name doesn't
// depend on current values. Block ids and waveform tags are tried before the table.
bool rackParamName(const RackInsertFXTexts& insertFX, std::int32_t id, char* text,
                   std::size_t size) {
    std::int32_t algorithm = 0;
    std::int32_t index = 0;
    if (blockRowOf(id, algorithm, index))
        return put(insertFX.insertFXParamName(algorithm, index), text, size);
    if (id >= kLayer1Waveform && id <= kLayer16Waveform)
        return put("Layer " + numberText(id - kLayer1Waveform + 1) + " Waveform", text, size);
    if (id >= 0 && id < kNumParams) {
        const ParamInfo& row = rackParamTable()[id];
        return put(fieldText(row.name), text, size);
    }
    return false;
}

}  // namespace tobrace
