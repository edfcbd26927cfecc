// The keyboard's value display texts: the device parameters whose plain value needs more than
// the base's unit formatting (note names, channels, pitch-bend ranges, FX buses, the insert-effect
// parameters by their algorithm's display codes), the control tags that carry names or live
// values, and the sound names drum keys play. Numbers are written without regard to the
// process locale; nothing reads outside a list.

#include <cstdio>
#include <optional>
#include <string>

#include "core/ValueCurve.h"
#include "device/DeviceEditor.h"
#include "device/DeviceTexts.h"
#include "device/InsertFX.h"
#include "keyboard/ParlunePlug.h"

namespace parlune {
namespace {

using Text = std::optional<std::string>;

std::string numberText(std::int32_t value) {
    return std::to_string(value);
}

// The system's and the sound's pitch-bend ranges: entry (value + 12) mod 27 of the 25-entry
// list, so 0 shows "OFF" and 12 the list's last entry. The values 13 and 14 land past the list
// and show their plain number.
std::string bendRangeText(std::int32_t value, bool upList) {
    const std::int32_t index = ((value + 12) % 27 + 27) % 27;
    const char* text = pitchBendRangeText(upList, index);
    return text ? std::string(text) : numberText(value);
}

bool put(const Text& out, char* text, std::size_t size) {
    if (!out) return false;
    vstCopyText(text, size, out->c_str());
    return true;
}

}  // namespace

// ---- Insert effects ----------------------------------------------------------------------------

void Plug::formatInsertFXValue(std::int32_t algorithm, std::int32_t position, float plain,
                               char* text, std::size_t size) const {
    // Writes nothing for an algorithm outside 0-39, a position outside its parameters or a value
    // outside a label list.
    ::formatInsertFXParamValue(algorithm, position, plain, text, size);
}

// ---- Device parameters -------------------------------------------------------------------------

void Plug::formatParameterValue(VstInt32 index, float normalized, char* text, std::size_t size,
                                VstInt32 arg, VstInt32 precision) {
    if (index < 0 || index >= kNumParams) return;
    const bool compact = arg != 0;
    const ParamInfo& row = parluneParamTable()[index];
    const std::int32_t u = truncToInt32(valueCurveToPlain(row.kind, row.min, row.max, normalized));

    if (kDrumKeyParams.columnOf(index) == kDrumKey1FXBus - kDrumKey1Bank) {
        vstCopyText(text, size, fxBusName(u, compact));
        return;
    }
    if (kLayerParams.contains(index)) {
        if (put(layerColumnText(kLayerParams.columnOf(index), u), text, size)) return;
        PlugBaseJSON::formatParameterValue(index, normalized, text, size, arg, precision);
        return;
    }
    switch (index) {
        case kSysPBDownRange:
        case kSoundPBDownRange:
            put(bendRangeText(u, false), text, size);
            return;
        case kSysPBUpRange:
        case kSoundPBUpRange:
            put(bendRangeText(u, true), text, size);
            return;
        case kSysBaseChan:
            put(numberText(u + 1), text, size);
            return;
        case kSysCtrl1:
        case kSysCtrl2:
        case kSysCtrl3:
        case kSysCtrl4:
            put("CC" + numberText(u), text, size);
            return;
        case kKeyboardChan:
            put(u == 16 ? std::string("BASE") : numberText(u + 1), text, size);
            return;
        case kDrumKitDumpUseBankProg: {
            static constexpr const char* kSources[] = {"SONG EDIT KIT", "RTHM EDIT KIT",
                                                       "BANK/PROG"};
            if (u >= 0 && u < 3) vstCopyText(text, size, kSources[u]);
            return;
        }
        default:
            break;
    }

    // The insert-effect rows of either side show the selected algorithm's own parameters: the
    // modulation destination by its name, the destination's range limits and the 32 generic
    // slots by its display code.
    for (const InsertFXSide side : {InsertFXSide::kFirstSide, InsertFXSide::kSecondSide}) {
        const InsertFXSideIds& ids = keyboardInsertFX().sideIds(side);
        const std::int32_t algorithm = selectedInsertFXAlgorithm(side);  // -1: none
        const std::int32_t count = getInsertFXParamCount(algorithm);
        const std::int32_t start = getInsertFXAlgorithmStart(algorithm);
        if (index == ids.modDest) {
            const bool known = algorithm >= 0 && u >= 0 && u < count;
            vstCopyText(text, size,
                        known ? fieldText(insertFXParamInfo()[start + u].name).c_str() : "-");
            return;
        }
        if (index == ids.modDestMin || index == ids.modDestMax) {
            const std::int32_t dest = truncToInt32(storedPlain(ids.modDest));
            if (algorithm >= 0 && dest >= 0 && dest < count) {
                const ParamInfo& target = insertFXParamInfo()[start + dest];
                const auto plain = static_cast<float>(
                    valueCurveToPlain(target.kind, target.min, target.max, normalized));
                if (::formatInsertFXParamValue(algorithm, dest, plain, text, size)) return;
            }
        }
        const std::int32_t position = index - ids.firstGeneric;
        if (position >= 0 && position < kNumInsertFXGenericParams && algorithm >= 0 &&
            position < count) {
            // The slot shows the block's stored value of the algorithm's parameter.
            const float plain = insertFXBlock(side).plain(start + position);
            if (::formatInsertFXParamValue(algorithm, position, plain, text, size)) return;
        }
    }
    PlugBaseJSON::formatParameterValue(index, normalized, text, size, arg, precision);
}

// ---- Any id ------------------------------------------------------------------------------------

void Plug::getParameterDisplayText(VstInt32 index, char* text, std::size_t size, VstInt32 arg,
                                   VstInt32 precision) {
    if (index >= 0 && index < kNumParams) {
        formatParameterValue(index, getParameter(index), text, size, arg, precision);
        return;
    }
    if (const auto block = keyboardInsertFX().blockRowOf(index)) {
        const std::int32_t algorithm = insertFXAlgorithmOfRow(block->row);
        formatInsertFXValue(algorithm, block->row - getInsertFXAlgorithmStart(algorithm),
                            insertFXBlock(block->side).plain(block->row), text, size);
        return;
    }
    if (isLayerNameTag(index)) {
        vstCopyText(text, size, getLayerName(index - kLayer1Name));
        return;
    }
    if (isWaveformTag(index)) {
        vstCopyText(text, size, getLayerWaveform(index - kLayer1Waveform).name.c_str());
        return;
    }
    if (index >= kDrumKey1PatchName && index < kDrumKey1PatchName + kNumDrumKeys) {
        const std::int32_t key = index - kDrumKey1PatchName;
        const std::int32_t bank = truncToInt32(storedPlain(kDrumKeyParams.idOf(key, 0)));
        const std::int32_t program = truncToInt32(storedPlain(kDrumKeyParams.idOf(key, 1)));
        const std::string name = getProgramName(bank, program);
        if (!name.empty()) {
            vstCopyText(text, size, name.c_str());
            return;
        }
        char numbers[32];
        std::snprintf(numbers, sizeof numbers, "%03d : %03d", bank, program);
        vstCopyText(text, size, numbers);
        return;
    }
    switch (index) {
        case kSoundName:
            vstCopyText(text, size, getSoundName());
            return;
        case kDrumKitName:
            vstCopyText(text, size, getDrumKitName());
            return;
        case kGUISelectedLayer: {
            const std::int32_t layer = plugEd ? plugEd->selectedLayer() : -1;
            if (layer >= 0 && layer < kNumLayers)
                put(numberText(layer + 1) + " : " + getLayerName(layer), text, size);
            return;
        }
        case kSysexThrottle:
            put(numberText(truncToInt32(sysexThrottleMs())) + " ms", text, size);
            return;
        case kPitchBend:
        case kModWheel:
        case kCtrl1:
        case kCtrl2:
        case kCtrl3:
        case kCtrl4:
            put(numberText(lastControllerValue(index)), text, size);
            return;
        default:
            return;
    }
}

// ---- Program names -----------------------------------------------------------------------------

std::string Plug::getProgramName(std::int32_t bank, std::int32_t program) const {
    // Bank 1 (flash) and 2 (RAM) live in the bank list of the instance's device id.
    if (bank == 1 || bank == 2) {
        if (isScratchModel()) return {};
        BankListPtr list;
        // Display texts are asked for on any thread; never wait for the store here.
        if (!bankStore().tryGetList(getDeviceId() % 128, list) || !list) return {};
        return bankListSoundName(*list, bank, program);
    }
    return factoryProgramName(factoryBanks.get(), bank, program);
}

}  // namespace parlune
