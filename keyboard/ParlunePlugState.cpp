// The keyboard's additions to the state document: the two insert-effect blocks with every
// program, and at the top level the links, names, layer waveforms, the sound-record bytes that
// carry no parameter and a version number. The first state load after construction may also ask
// the keyboard for its current data ("On Load" settings).

#include <cstring>
#include <mutex>
#include <span>

#include "core/QorGlobalPreferences.h"
#include "device/DeviceEditor.h"
#include "device/StateDocument.h"
#include "keyboard/ParlunePlug.h"

namespace parlune {
namespace {

constexpr std::int32_t kLinkWords = (kNumParams + 31) / 32;  // 73

}  // namespace

// ---- Programs ----------------------------------------------------------------------------------

void Plug::writeProgramParameters(cJSON* object, VstInt32 program) {
    PlugBaseJSON::writeProgramParameters(object, program);
    if (program < 0 || program >= static_cast<VstInt32>(programs.size())) return;
    const ProgramRecord& record = programs[static_cast<std::size_t>(program)];
    writeValueBlock(object, "kitIfxParameters", record, kKitIFXProgramOffset, kInsertFXBlockSize,
                    kKIFXAlgo1Param1);
    writeValueBlock(object, "soundIfxParameters", record, kSoundIFXProgramOffset,
                    kInsertFXBlockSize, kSIFXAlgo1Param1);
}

void Plug::readProgramParameters(const cJSON* object, VstInt32 program) {
    PlugBaseJSON::readProgramParameters(object, program);
    if (program < 0 || program >= static_cast<VstInt32>(programs.size())) return;
    ProgramRecord& record = programs[static_cast<std::size_t>(program)];
    // Older states wrote the kit block's first value under this name (then the registry's first
    // name for that id); it still reads as kKIFXAlgo1Param1 inside the kit block.
    static constexpr NameAlias kKitBlockAliases[] = {{"kGUISaveDefaultSound", kKIFXAlgo1Param1}};
    readValueBlock(object, "kitIfxParameters", record, kKitIFXProgramOffset, kInsertFXBlockSize,
                   kKIFXAlgo1Param1, kKitBlockAliases);
    readValueBlock(object, "soundIfxParameters", record, kSoundIFXProgramOffset, kInsertFXBlockSize,
                   kSIFXAlgo1Param1);
}

// ---- The document ------------------------------------------------------------------------------

JsonPtr Plug::makeStateJson(bool isPreset) {
    JsonPtr tree = PlugBaseJSON::makeStateJson(isPreset);
    if (!tree) return tree;
    cJSON* root = tree.get();
    writeLinkWords(root, "parameterLinks", getLinkFlagBits(0, kNumParams));
    const auto load = [](const std::uint8_t& flag) { return loadLinkFlag(flag); };
    cJSON_AddNumberToObject(root, "layerLinkGroup", packFlagBits(layerLinkGroup, load));
    cJSON_AddNumberToObject(root, "layerWaveformLinks", packFlagBits(layerWaveformLinks, load));

    // The layer names are one run of name buffers, layer 1's first (the keyboard's name tags).
    if (DeviceName* names = nameEntry(kLayer1Name))
        writeNameArray(root, "layerNames",
                       std::span<const DeviceName, kNumLayers>(names, kNumLayers));
    cJSON_AddStringToObject(root, "soundName", nameOf(kSoundName));
    cJSON_AddStringToObject(root, "kitName", nameOf(kDrumKitName));
    {
        std::lock_guard guard(waveformLock);
        writeWaves(root, "waves", layerWaveforms, WaveCodeForm::Signed);
    }

    const auto& common = keptBytes.soundCommon;
    writeByteArray(root, "soundReservedBytes", std::span(common).first(4));
    writeByteArray(root, "soundProgReservedBytes", std::span(common).subspan(4, 4));
    writeByteRows(root, "layerReservedBytes", keptBytes.layers);
    cJSON_AddNumberToObject(root, "versionNumber", kVendorVersion);

    if (plugEd) plugEd->writeUiState(root, isPreset);
    return tree;
}

JsonPtr Plug::parseState(std::string_view text, bool isPreset) {
    // Values set while the state is applied neither follow links, nor change algorithms, nor are
    // marked for sending.
    restoringState = true;
    clearAllLinks();
    JsonPtr tree = PlugBaseJSON::parseState(text, isPreset);
    if (tree) {
        // Member names are matched without regard to case; a missing member leaves its part of
        // the model as it is. "versionNumber" is not read.
        const cJSON* root = tree.get();
        if (const auto words = readLinkWords(root, "parameterLinks", kLinkWords))
            setLinkFlagsFromBits(*words, 0, kNumParams);
        const auto store = [](std::uint8_t& flag, bool linked) { storeLinkFlag(flag, linked); };
        readFlagBits(root, "layerLinkGroup", layerLinkGroup, store);
        readFlagBits(root, "layerWaveformLinks", layerWaveformLinks, store);
        {
            std::lock_guard guard(waveformLock);
            readWaves(root, "waves", layerWaveforms);
        }
        if (DeviceName* names = nameEntry(kLayer1Name))
            readNameArray(root, "layerNames", std::span<DeviceName, kNumLayers>(names, kNumLayers));
        if (char* sound = nameBuffer(kSoundName))
            readName(root, "soundName", sound, DeviceName::size());
        if (char* kit = nameBuffer(kDrumKitName))
            readName(root, "kitName", kit, DeviceName::size());

        auto& common = keptBytes.soundCommon;
        readByteArray(root, "soundReservedBytes", std::span(common).first(4));
        readByteArray(root, "soundProgReservedBytes", std::span(common).subspan(4, 4));
        readByteRows(root, "layerReservedBytes", keptBytes.layers);
    }
    // The editor is told even when the text was no state document (with no tree).
    if (plugEd) plugEd->readUiState(tree.get(), isPreset);
    restoringState = false;
    return tree;
}

// ---- Loading a chunk ---------------------------------------------------------------------------

VstInt32 Plug::setChunk(void* data, VstInt32 size, bool isPreset) {
    const VstInt32 result = PlugBaseJSON::setChunk(data, size, isPreset);
    // Only the first load after construction asks the keyboard for its data, as the settings of
    // that moment say.
    if (constructing || loadRequestsDone.exchange(true)) return result;
    if (prefs) {
        if (prefs->isText("Send Sys Params On Load", "On")) requestSystemDump();
        if (prefs->isText("Send Kit On Load", "On")) requestDrumKitDump();
        if (prefs->isText("Send Sound On Load", "On")) requestSoundDump();
    }
    return result;
}

}  // namespace parlune
