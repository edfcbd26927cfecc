// The keyboard's dumps: the System, drum kit and sound dump messages built from the model, the
// sound's links container, and the build-and-send wrappers.

#include "device/InsertFXBlockMapping.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/ParluneSysex.h"

namespace parlune {

// The chunk starts zeroed, so a byte the parameter map does not cover goes out as 0. The full
// message and the bare chunk below both take their bytes from here.
SystemChunk systemChunk(const DumpValueSource& source) {
    SystemChunk chunk{};
    writeChunkRecord(systemParamMap, "GBL1", source, chunk.data(), chunk.size());
    return chunk;
}

// Replaces whatever out held, while the kit and sound builders pass out on without clearing it.
void Plug::buildSystemDump(SysexBytes& out) {
    out.clear();
    const SystemChunk chunk = systemChunk(*this);
    appendDumpMessage(out, sysexHeader(), objectAddress(kObjectSystem, 0, 0), chunk.data(),
                      chunk.size());
}

void Plug::writeSystemChunk(SysexBytes& out) {
    const SystemChunk chunk = systemChunk(*this);
    appendPackedWord(out, static_cast<std::uint32_t>(chunk.size()));
    // packSysexData is an argument, so it has already put the packed data into out when
    // appendChecksum starts.
    appendChecksum(out, packSysexData(out, chunk.data(), chunk.size()));
}

void Plug::buildDrumKitDump(SysexBytes& out) {
    const int target = plainOf(*this, kDrumKitDumpUseBankProg);
    // A target that is neither edit kit falls back to the chosen dump bank and program. For an
    // edit kit the target value itself takes the program's place in the address.
    const bool editKit = target == kSongEditKitTarget || target == kRhythmEditKitTarget;
    const SysexAddress address =
        editKit ? objectAddress(kObjectDrumKit, kEditKitBank, target)
                : objectAddress(kObjectDrumKit, plainOf(*this, kDrumKitDumpBank),
                                plainOf(*this, kDrumKitDumpProg));
    const std::string_view editKitName = !editKit                       ? std::string_view{}
                                         : target == kSongEditKitTarget ? kSongEditKitName
                                                                        : kRhythmEditKitName;

    // The kit's insert effect goes with it only when some key plays through it.
    const int selected = insertFXAlgorithmIndex(plainValue(kKFXInsertFXAlgo));
    const int algorithm =
        selected >= 0 && drumKitKeyUsesInsertFX(kKeyboardDrumKitLayout, *this) ? selected : -1;
    // The length announced in the kit chunk and the effect appended after it must come from the
    // same algorithm, -1 included. Using selected for one of them would make them disagree when no
    // key plays through the effect.
    const std::size_t effectLength = insertFXChunkLength(algorithm);

    SysexBytes body;
    body.reserve(kDrumKitChunkLength + effectLength);
    appendDrumKitChunk(body, kKeyboardDrumKitLayout, *this, editKitName,
                       static_cast<std::uint32_t>(effectLength));
    // kPerformance is the layout's first side, which on the keyboard is the kit.
    const InsertFXBlockMapping mapping(insertFXBlock(InsertFXSide::kPerformance));
    appendInsertFXChunk(body, algorithm, kKitInsertFXIds, *this, mapping);
    appendDumpMessage(out, sysexHeader(), address, body.data(), body.size());
}

namespace {

// Shared by the sound dump and the links message, so the links name the same bank and program as
// the sound they belong to.
SysexAddress soundAddress(const DumpValueSource& source) {
    return objectAddress(kObjectSound, plainOf(source, kSoundDumpBank),
                         plainOf(source, kSoundDumpProg));
}

}  // namespace

void Plug::buildSoundDump(SysexBytes& out) {
    const InsertFXBlockMapping mapping(insertFXBlock(InsertFXSide::kSound));
    const SysexBytes body = buildSoundBody(kKeyboardSoundLayout, *this, mapping,
                                           keptBytes.soundCommon, keptBytes.layers);
    appendDumpMessage(out, sysexHeader(), soundAddress(*this), body.data(), body.size());
}

void Plug::buildSoundLinksMessage(SysexBytes& out) {
    appendLinkContainer(out, kSoundLinkLayout, soundAddress(*this), layerLinks());
}

namespace {

// Each send builds into a fresh local buffer, so the builders that do not clear their output still
// start from an empty one. The result is whatever sendSysex returns.
bool sendBuiltDump(Plug& plug, void (Plug::*build)(SysexBytes&)) {
    SysexBytes dump;
    (plug.*build)(dump);
    return plug.sendSysex(dump, 1);
}

}  // namespace

bool Plug::sendSystemDump() {
    return sendBuiltDump(*this, &Plug::buildSystemDump);
}

bool Plug::sendDrumKitDump() {
    return sendBuiltDump(*this, &Plug::buildDrumKitDump);
}

bool Plug::sendSoundDump() {
    return sendBuiltDump(*this, &Plug::buildSoundDump);
}

}  // namespace parlune
