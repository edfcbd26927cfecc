#include "rack/RackSysex.h"

#include <array>

#include "device/InsertFXBlocks.h"
#include "rack/RackDumpMaps.h"
#include "rack/RackInsertFX.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"

namespace tobrace {

namespace {

using SystemChunk = std::array<std::uint8_t, kSystemChunkLength>;

SystemChunk systemChunk(const DumpValueSource& source) {
    SystemChunk chunk{};
    writeChunkRecord(systemParamMap, "GBL1", source, chunk.data(), chunk.size());
    return chunk;
}

// Appends the whole System dump message of the current System parameters.
void appendSystemDump(SysexBytes& out, SysexHeader header, const DumpValueSource& source) {
    const SystemChunk chunk = systemChunk(source);
    appendDumpMessage(out, header, objectAddress(kObjectSystem, 0, 0), chunk.data(), chunk.size());
}

std::uint8_t byte7(int value) {
    return static_cast<std::uint8_t>(value & 0x7F);
}

// Appends a value message for the map entry of `key`, with the value of instance `instance`, at
// the entry's offset plus `shift`; false when the value depends on the insert-effect tables.
bool appendFieldMessage(SysexBytes& out, SysexHeader header, const SysexTarget& target,
                        const DumpRecordMap& map, std::int32_t key, const DumpValueSource& source,
                        int instance = 0, std::size_t shift = 0) {
    const DumpMapEntry* entry = map.find(key);
    if (entry == nullptr) return false;
    const auto value = dumpFieldValue(map, *entry, source, instance);
    if (!value) return false;
    appendParameterMessage(out, header, target,
                           entry->field.offset + static_cast<std::int32_t>(shift),
                           entry->field.width, *value);
    return true;
}

// A parameter of one of the part or drum-key records that follow one another inside "PRF1".
bool appendRepeatedFieldMessage(SysexBytes& out, SysexHeader header, const SysexTarget& target,
                                const DumpRecordMap& map, std::int32_t firstId, int stride,
                                std::size_t recordSize, std::size_t firstRecord, std::int32_t id,
                                const DumpValueSource& source) {
    const int n = (id - firstId) / stride;
    return appendFieldMessage(out, header, target, map, firstId + (id - firstId) % stride, source,
                              n, recordSize * static_cast<std::size_t>(n) + firstRecord);
}

bool appendNameMessage(SysexBytes& out, SysexHeader header, const SysexTarget& target,
                       const DumpRecordMap& map, std::int32_t key, std::int32_t id,
                       const DumpValueSource& source) {
    const auto field = map.field(key);
    if (!field) return false;
    appendNameParameterMessage(out, header, target, field->offset, source.nameValue(id));
    return true;
}

bool appendParameter(SysexBytes& out, SysexHeader header, int kind, int bank, int program,
                     std::int32_t id, const DumpValueSource& source) {
    const std::uint8_t prog = byte7(program);
    const std::uint8_t bnk = byte7(bank);
    const std::uint8_t soundObject = kind == kObjectPerformance ? 2 : 1;
    const SysexTarget performance = {2, prog, bnk, 0, 0, 0};
    const int numLayers = truncatePlain(source.plainValue(kSoundNumLayers));

    if (id >= kSysPBDownRange && id <= kSysAuxToMain) {
        // The device takes System settings only as a whole record.
        appendSystemDump(out, header, source);
        return true;
    }
    if (kPartParams.contains(id))
        return appendRepeatedFieldMessage(out, header, performance, partParamMap, kPart1MIDIChan,
                                          kPartParams.stride, kPartRecordSize, kPartRecordOffset,
                                          id, source);
    if (kDrumKeyParams.contains(id))
        return appendRepeatedFieldMessage(out, header, performance, drumKeyParamMap, kDrumKey1Bank,
                                          kDrumKeyParams.stride, kDrumKeyRecordSize,
                                          kDrumKeyRecordOffset, id, source);
    if (id == kFXInsertCtrlPart)
        return appendFieldMessage(out, header, performance, performanceCommonParamMap, id, source);
    if (id >= kFXModSource && id <= kFXReverbDef)
        return appendFieldMessage(out, header, performance, performanceFXParamMap, id, source);
    if (id >= kSoundPitchTable && id <= kSoundFinderCat) {
        const SysexTarget target = {soundObject, prog, bnk, 1, 0, 0};
        return appendFieldMessage(out, header, target, soundCommonParamMap, id, source);
    }
    if (kLayerParams.contains(id)) {
        const int layer = (id - kLayer1UseLayer) / kLayerParams.stride;
        if (layer >= numLayers) return false;
        const std::int32_t key = kLayer1UseLayer + (id - kLayer1UseLayer) % kLayerParams.stride;
        const SysexTarget target = {soundObject, prog, bnk, 2, byte7(layer), byte7(layer >> 7)};
        return appendFieldMessage(out, header, target, layerParamMap, key, source, layer);
    }
    if (id == kSFXProgFXBus) {
        // A sound-common field, but sent to the insert effect when that is addressed.
        const std::uint8_t section = kind == kObjectPerformance ? 0 : 1;
        const SysexTarget target = {soundObject, prog, bnk, section, 0, 0};
        return appendFieldMessage(out, header, target, soundCommonParamMap, id, source);
    }
    if (id >= kSFXModSource && id <= kSFXInsertFXParam32) {
        if (kind != kObjectPerformance) return false;
        // The device addresses the sound's insert effect like the performance's: the field is
        // that of the performance partner. The algorithm and its parameters have none; their
        // fields depend on the insert-effect tables and are refused either way.
        const DumpMapEntry* entry = performanceFXParamMap.find(rackInsertFX().linkedPartner(id));
        if (entry == nullptr || entry->conversion != DumpConversion::Plain) return false;
        appendParameterMessage(out, header, performance, entry->field.offset, entry->field.width,
                               truncatePlain(source.plainValue(id)));
        return true;
    }
    if (id >= kLayer1Name && id <= kLayer16Name) {
        const int layer = id - kLayer1Name;
        if (layer >= numLayers) return false;
        const SysexTarget target = {1, prog, bnk, 2, byte7(layer), 0};
        return appendNameMessage(out, header, target, layerParamMap, kLayer1Name, id, source);
    }
    if (id >= kLayer1Waveform && id <= kLayer16Waveform) {
        const int layer = id - kLayer1Waveform;
        if (layer >= numLayers) return false;
        const SysexTarget target = {1, prog, bnk, 2, byte7(layer), 0};
        const auto field = layerParamMap.field(kLayer1Waveform);
        std::uint8_t code[4];
        writeDumpWaveform(code, source.waveformValue(id));
        const auto word = readDumpField(code, sizeof code, {0, 4});
        appendParameterMessage(out, header, target, field->offset, field->width, *word);
        return true;
    }
    if (id == kPerformanceName)
        return appendNameMessage(out, header, performance, performanceCommonParamMap, id, id,
                                 source);
    if (id == kSoundName) {
        const SysexTarget target = {1, prog, bnk, 1, 0, 0};
        return appendNameMessage(out, header, target, soundCommonParamMap, id, id, source);
    }
    // Nothing the device takes as a single parameter (the number of layers goes as the whole
    // sound; the dump selectors and the keyboard channel are the editor's own). A message of the
    // header, 05 and F7 alone names no field, and the device refuses it: none is built.
    return false;
}

}  // namespace

void appendSystemChunk(SysexBytes& destination, const DumpValueSource& source) {
    const SystemChunk chunk = systemChunk(source);
    appendChecksum(destination, packSysexData(destination, chunk.data(), chunk.size()));
}

void buildSystemDump(SysexBytes& destination, SysexHeader header, const DumpValueSource& source) {
    destination.clear();
    appendSystemDump(destination, header, source);
}

bool parseSystemDump(const std::uint8_t* body, std::size_t size, DumpValueSink& sink) {
    return readChunkRecord(systemParamMap, "GBL1", kSystemChunkLength, body, size, sink);
}

bool buildMessage(SysexBytes& destination, SysexHeader header, int type, int kind, int bank,
                  int program, std::int32_t id, const DumpValueSource& source) {
    const std::size_t start = destination.size();
    bool built = false;
    switch (type) {
        case kSysexRequestAlt:
        case kSysexRequest:
            if (kind < kObjectSystem || kind > kObjectDrumKit) break;
            appendDumpRequest(destination, header, type, objectAddress(kind, bank, program));
            built = true;
            break;
        case kSysexCommand:
            appendCommand(destination, header, kind, bank, program, id);
            built = true;
            break;
        case kSysexParameter:
            built = appendParameter(destination, header, kind, bank, program, id, source);
            break;
        default:
            break;
    }
    if (!built) destination.resize(start);
    return built;
}

}  // namespace tobrace
