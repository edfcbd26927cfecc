// The rack's additions to the state document: the two insert-effect blocks with every program,
// and at the top level the links, names, layer waveforms, the dump bytes that carry no parameter
// and a version number. The first state load after construction may also ask the synthesizer for
// its current data ("On Load" settings).

#include <strings.h>

#include <mutex>

#include "core/QorGlobalPreferences.h"
#include "device/DeviceEditor.h"
#include "device/StateDocument.h"
#include "rack/Plug.h"

namespace tobrace {
namespace {

// The rack's own values lie in a program record behind the kNumParams ordinary ones: first the
// performance's insert-effect block, then the sound's, each kInsertFXBlockSize values long.
constexpr VstInt32 kPerformanceBlockPosition = kNumParams;
constexpr VstInt32 kSoundBlockPosition = kNumParams + kInsertFXBlockSize;
// Rounded up so that a partly filled last word still counts: any kNumParams from 3105 to 3136
// gives 98 words.
constexpr std::int32_t kLinkWords = (kNumParams + 31) / 32;  // 98

// An absent setting counts as off, and so does any text but "On". Case is ignored, so "on" and
// "ON" pass while "1" and "true" do not.
bool settingIsOn(const QorGlobalPreferences& prefs, const char* name) {
    const auto value = prefs.getString(name);
    return value && strcasecmp(value->c_str(), "On") == 0;
}

}  // namespace

// ---- Programs ----------------------------------------------------------------------------------

void Plug::writeProgramParameters(cJSON* object, VstInt32 program) {
    PlugBaseJSON::writeProgramParameters(object, program);
    // The check guards the indexing of programs only. It comes after the base call, so a program
    // out of range still gets whatever the base writes, just without the two effect blocks.
    if (program < 0 || program >= static_cast<VstInt32>(programs.size())) return;
    const ProgramRecord& record = programs[static_cast<std::size_t>(program)];
    writeValueBlock(object, "ifxParameters", record, kPerformanceBlockPosition, kInsertFXBlockSize,
                    kIFXAlgo1Param1);
    writeValueBlock(object, "soundIfxParameters", record, kSoundBlockPosition, kInsertFXBlockSize,
                    kSIFXAlgo1Param1);
}

void Plug::readProgramParameters(const cJSON* object, VstInt32 program) {
    PlugBaseJSON::readProgramParameters(object, program);
    if (program < 0 || program >= static_cast<VstInt32>(programs.size())) return;
    // Taken by reference, so the blocks below are read straight into the stored program.
    ProgramRecord& record = programs[static_cast<std::size_t>(program)];
    // Older states wrote the performance block's first value under the name its id had before
    // the Save Default Sound button moved to 3845; it still reads as kIFXAlgo1Param1 inside
    // that block.
    static constexpr NameAlias kPerformanceBlockAliases[] = {
        {"kGUISaveDefaultSound", kIFXAlgo1Param1}};
    readValueBlock(object, "ifxParameters", record, kPerformanceBlockPosition, kInsertFXBlockSize,
                   kIFXAlgo1Param1, kPerformanceBlockAliases);
    // No alias list here: only the performance block has a value that was once written under
    // another name.
    readValueBlock(object, "soundIfxParameters", record, kSoundBlockPosition, kInsertFXBlockSize,
                   kSIFXAlgo1Param1);
}

// ---- The document ------------------------------------------------------------------------------

JsonPtr Plug::makeStateJson(bool isPreset) {
    JsonPtr root = PlugBaseJSON::makeStateJson(isPreset);
    // The base may return no document, and writeRackMembers adds to its argument unconditionally,
    // hence the check.
    if (root) writeRackMembers(root.get());
    if (plugEd) plugEd->writeUiState(root.get(), isPreset);
    return root;
}

// Each key written here is read back by readRackMembers, except "versionNumber", which is only
// written. A renamed key must change in both methods, and older states would still hold the old
// one.
void Plug::writeRackMembers(cJSON* root) {
    writeLinkWords(root, "parameterLinks", getLinkFlagBits(0, kNumParams));
    const auto load = [](const std::uint8_t& flag) { return loadLinkFlag(flag); };
    cJSON_AddNumberToObject(root, "partLinkGroup", packFlagBits(partLinkGroup, load));
    cJSON_AddNumberToObject(root, "layerLinkGroup", packFlagBits(layerLinkGroup, load));
    cJSON_AddNumberToObject(root, "layerWaveformLinks", packFlagBits(layerWaveformLinks, load));

    writeNameArray(root, "layerNames", layerNameBufs);
    cJSON_AddStringToObject(root, "perfName", perfNameBuf);
    cJSON_AddStringToObject(root, "soundName", soundNameBuf);
    cJSON_AddStringToObject(root, "kitName", kitNameBuf);
    {
        // layerWaveName reads the same table under this lock. It is held for the waveforms alone,
        // not for the rest of the document.
        std::lock_guard guard(waveformLock);
        writeWaves(root, "waves", layerWaveforms);
    }

    // The sound's preserved bytes are split over two members, bytes 0 to 3 and bytes 4 to 7, so
    // soundCommon must hold at least eight.
    const auto& common = preservedBytes.soundCommon;
    writeByteArray(root, "soundReservedBytes", std::span(common).first(4));
    writeByteArray(root, "soundProgReservedBytes", std::span(common).subspan(4, 4));
    writeByteRows(root, "layerReservedBytes", preservedBytes.soundLayer);
    writeByteArray(root, "perfReservedBytes", preservedBytes.performanceHeader);
    writeByteRows(root, "partReservedBytes", preservedBytes.performancePart);
    writeByteArray(root, "ifxReservedBytes", preservedBytes.performanceEffects);
    cJSON_AddNumberToObject(root, "versionNumber", kVendorVersion);
}

JsonPtr Plug::parseState(std::string_view text, bool isPreset) {
    restoringState = true;
    // Links go before the base restores the values, so no link of the previous state is in force
    // meanwhile. The new ones are set afterwards by readRackMembers.
    clearAllLinks();
    JsonPtr tree = PlugBaseJSON::parseState(text, isPreset);
    if (tree) readRackMembers(tree.get());
    if (plugEd) plugEd->readUiState(tree.get(), isPreset);
    restoringState = false;
    return tree;
}

void Plug::readRackMembers(const cJSON* root) {
    // Without a usable "parameterLinks" member no flag is touched here, which after parseState
    // means the parameters stay unlinked.
    if (const auto words = readLinkWords(root, "parameterLinks", kLinkWords))
        setLinkFlagsFromBits(*words, 0, kNumParams);
    const auto store = [](std::uint8_t& flag, bool linked) { storeLinkFlag(flag, linked); };
    readFlagBits(root, "partLinkGroup", partLinkGroup, store);
    readFlagBits(root, "layerLinkGroup", layerLinkGroup, store);
    readFlagBits(root, "layerWaveformLinks", layerWaveformLinks, store);
    {
        std::lock_guard guard(waveformLock);
        readWaves(root, "waves", layerWaveforms);
    }
    readNameArray(root, "layerNames", layerNameBufs);
    // sizeof gives the capacity only while these members are arrays; for a pointer it would give
    // the pointer's own size.
    readName(root, "perfName", perfNameBuf, sizeof perfNameBuf);
    readName(root, "soundName", soundNameBuf, sizeof soundNameBuf);
    readName(root, "kitName", kitNameBuf, sizeof kitNameBuf);

    // Must split the bytes exactly as writeRackMembers does, or the two groups would change
    // places.
    auto& common = preservedBytes.soundCommon;
    readByteArray(root, "soundReservedBytes", std::span(common).first(4));
    readByteArray(root, "soundProgReservedBytes", std::span(common).subspan(4, 4));
    readByteRows(root, "layerReservedBytes", preservedBytes.soundLayer);
    readByteArray(root, "perfReservedBytes", preservedBytes.performanceHeader);
    readByteRows(root, "partReservedBytes", preservedBytes.performancePart);
    readByteArray(root, "ifxReservedBytes", preservedBytes.performanceEffects);
}

// ---- Loading a chunk ---------------------------------------------------------------------------

VstInt32 Plug::setChunk(void* data, VstInt32 size, bool isPreset) {
    const VstInt32 result = PlugBaseJSON::setChunk(data, size, isPreset);
    // Only the first load after construction asks the device for its data, as the settings of
    // that moment say.
    if (constructing || loadRequestsDone.exchange(true)) return result;
    // A load during construction does not use up the single chance, because the || above stops
    // before the exchange. A later load does use it up, even if prefs is null or all three
    // settings are off.
    if (prefs) {
        if (settingIsOn(*prefs, "Send Sys Params On Load")) requestSystemDump();
        if (settingIsOn(*prefs, "Send Perf On Load")) requestPerformanceDump();
        if (settingIsOn(*prefs, "Send Sound On Load")) requestSoundDump();
    }
    return result;
}

}  // namespace tobrace
