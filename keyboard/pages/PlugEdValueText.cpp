// The keyboard's part of the value texts and typed entry (the rest is shared,
// pages/PageEditorValueText.cpp): the flash and RAM bank managers' detail tags, the tags
// whose text keeps its case, and the default files.

#include <cstdint>

#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParluneParams.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/pages/PlugEd.h"
#include "tables/PatchTable.h"

namespace parlune {

namespace {

constexpr std::int32_t kDrumKeyFXBusColumn[] = {kDrumKey1FXBus - kDrumKey1Bank};

constexpr PageIdRun single(std::int32_t tag, std::int32_t count = 1) {
    return {tag, 1, count};
}

// Tags whose text keeps the case the model gives it (names, note names, units with lower-case
// letters).
constexpr PageProfile::TagRun kKeepCaseTags[] = {
    {single(kKIFXAlgo1Param1, kSIFXAlgo40Param32 - kKIFXAlgo1Param1 + 1)},
    {single(kLayer1Name, kNumLayers)},
    {single(kDrumKey1PatchName, kNumDrumKeys)},
    {{kLayer1UseLayer, kLayerParamCount, kNumLayers}},  // every layer parameter
    {single(kSysFineTune)},
    {single(kKFXModDestMin, 2)},  // and kKFXModDestMax
    {single(kSFXModDestMin, 2)},  // and kSFXModDestMax
    {single(kSoundName, 2)},      // and kDrumKitName
    {single(kGUISelectedLayer)},
    // The drum keys' FX bus: a narrow drum-kit table cell shows its compact text as the model
    // writes it ("Rev M").
    {{kDrumKey1Bank, kDrumKeyParamCount, kNumDrumKeys}, kDrumKeyFXBusColumn},
};
static_assert(kKFXModDestMax == kKFXModDestMin + 1 && kSFXModDestMax == kSFXModDestMin + 1);
static_assert(kDrumKitName == kSoundName + 1);

// The detail tags of each bank (name, category, layers, insert effect, drum kit), in the order
// of the shared details from the slot's name.
constexpr std::int32_t kDetailCount = kBankMgrFLSSoundIsDrumKit - kBankMgrFLSSoundName + 1;
static_assert(kBankMgrRAMSoundIsDrumKit - kBankMgrRAMSoundName + 1 == kDetailCount);

}  // namespace

std::span<const PageProfile::TagRun> PlugEd::keepCaseTags() {
    return kKeepCaseTags;
}

bool PlugEd::bankDetailSource(std::int32_t tag, BankDetailSource& source) {
    const bool flash = tag >= kBankMgrFLSSoundName && tag < kBankMgrFLSSoundName + kDetailCount;
    const bool ram = tag >= kBankMgrRAMSoundName && tag < kBankMgrRAMSoundName + kDetailCount;
    if (!flash && !ram) return false;
    const std::int32_t field = tag - (flash ? kBankMgrFLSSoundName : kBankMgrRAMSoundName);
    source.detail =
        static_cast<BankDetail>(static_cast<std::int32_t>(BankDetail::SoundName) + field);
    source.table = flash ? flsSoundTable : ramSoundTable;
    source.bank = flash ? kFlashBank : kRamBank;
    return true;
}

std::string PlugEd::defaultFilePath(DumpObject object) {
    if (!keyboardPlug) return {};
    return object == DumpObject::DrumKit ? keyboardPlug->getDefaultDrumKitPath()
                                         : keyboardPlug->getDefaultSoundPath();
}

}  // namespace parlune
