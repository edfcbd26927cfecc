// The keyboard's dump parsers: the System, drum kit and sound bodies into the model or into a bank
// slot's summary, and the sound's link container text into the layers' link flags.

#include "device/DrumKitDump.h"
#include "device/DumpInsertFX.h"
#include "device/InsertFXBlockMapping.h"
#include "device/LinkSysexContainer.h"
#include "device/SoundDump.h"
#include "keyboard/ParluneDumpMaps.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/ParluneReceive.h"
#include "keyboard/ParluneSysex.h"

namespace parlune {

namespace {

// What the kit's insert effect is when its dump brings none: no algorithm, the modulation off
// with its full source range and a destination range of 0-100, nothing mixed in.
struct KitFXReset {
    std::int32_t id;
    std::int32_t value;
};
constexpr KitFXReset kKitFXReset[] = {
    {kKFXInsertInputMix, 0}, {kKFXChorusMix, 0},     {kKFXReverbAmt, 0},      {kKFXModSource, 0},
    {kKFXModSourceMin, 0},   {kKFXModDest, 0},       {kKFXModSourceMax, 127}, {kKFXModDestMin, 0},
    {kKFXModDestMax, 100},   {kKFXInsertFXAlgo, -1},
};

// The kit's category byte as the model and a bank slot read it, from the synthesizer or a file:
// modulo 38, so the edit kits' 38 becomes 0 (and 40 is 2). A category set in the editor or by
// a host comes back through the saved state, which keeps the parameter's value as it is.
int kitCategory(const std::uint8_t* body) {
    return body[24] % kMaxFinderCategory;
}

void fillSlot(BankSound& slot, SoundDumpSummary summary) {
    slot.name = std::move(summary.name);
    slot.layers = summary.layers;
    slot.category = summary.category;
    slot.hasFX = summary.hasFX;
    slot.isDrumKit = summary.isDrumKit;
}

}  // namespace

// ---- Slot mode ----

std::optional<SoundDumpSummary> readKeyboardSoundSummary(const std::uint8_t* body,
                                                         std::size_t size) {
    if (body == nullptr) return std::nullopt;
    return readSoundSummary(kKeyboardSoundLayout, body, size);
}

std::optional<SoundDumpSummary> readKeyboardDrumKitSummary(const std::uint8_t* body,
                                                           std::size_t size) {
    if (body == nullptr) return std::nullopt;
    auto summary = readDrumKitSummary(body, size, 0);
    if (summary) summary->category = kitCategory(body);
    return summary;
}

// ---- Into the model ----

bool Plug::parseSystemDump(const std::uint8_t* body, std::size_t size) {
    if (body == nullptr) return false;
    const NoEcho noEcho(*this);
    if (!readChunkRecord(systemParamMap, "GBL1", kSystemChunkLength, body, size, *this))
        return false;
    // The record has no field for it.
    setParameterFromRawValue(kSysPressThresh, 0, 1);
    return true;
}

bool Plug::parseDrumKitDump(const std::uint8_t* body, std::size_t size, BankSound* target) {
    if (body == nullptr) return false;
    if (target) {
        auto summary = readKeyboardDrumKitSummary(body, size);
        if (!summary) return false;
        fillSlot(*target, std::move(*summary));
        return true;
    }
    const auto check = checkDrumKitChunk(body, size, 0);
    if (!check) return false;
    const ReceivedDataScope received(*this);
    setParameterFromRawValue(kDrumKitFinderCat, kitCategory(body), 1);
    readDrumKitKeys(kKeyboardDrumKitLayout, body, 0, *this);
    if (check->effectOffset) {
        readInsertFXChunk(body, *check->effectOffset, kKitInsertFXIds,
                          InsertFXBlockMapping(performanceIFX), *this);
    } else {
        for (const KitFXReset& reset : kKitFXReset)
            setParameterFromRawValue(reset.id, reset.value, 4);
    }
    return true;
}

bool Plug::parseSoundDump(const std::uint8_t* body, std::size_t size, BankSound* target) {
    if (body == nullptr) return false;
    if (target) {
        auto summary = readKeyboardSoundSummary(body, size);
        if (!summary) return false;
        fillSlot(*target, std::move(*summary));
        return true;
    }
    const ReceivedDataScope received(*this);
    return applySoundBody(kKeyboardSoundLayout, body, size, InsertFXBlockMapping(soundIFX), *this,
                          layerLinks(), keptBytes.soundCommon, keptBytes.layers);
}

bool Plug::parseLinksJson(std::string_view text) {
    return readLinkText(text, kSoundLinkLayout, layerLinks());
}

}  // namespace parlune
