// The keyboard's single SysEx messages: dump requests, parameter messages and commands, built
// from the model through the keyboard's record maps, and the message series that write a whole
// insert effect.

#include "keyboard/ParluneSysex.h"

#include "device/InsertFXBlockMapping.h"
#include "device/InsertFXMessages.h"
#include "keyboard/ParlunePlug.h"

namespace parlune {

namespace {

// Tavik76 speaks the protocol of model 1.
constexpr std::int32_t kTavik76Model = 4;
constexpr std::int32_t kTavik76WireModel = 1;

enum Object : std::uint8_t { kSoundObject = 1, kInsertFXObject = 2, kDrumKitObject = 3 };
enum Section : std::uint8_t { kObjectWide = 0, kSoundCommon = 1, kLayerSection = 2 };

std::uint8_t byte7(int value) {
    return static_cast<std::uint8_t>(value & 0x7F);
}

// Builds one parameter message from the model, or declines.
class ParameterMessage {
public:
    ParameterMessage(SysexBytes& out, SysexHeader header, int kind, int bank, int program,
                     const DevicePlug& source)
        : out_(out),
          header_(header),
          insertFXKind_(kind == kInsertFXObject),
          program_(byte7(program)),
          bank_(byte7(bank)),
          source_(source),
          kitFX_(source.insertFXBlock(InsertFXSide::kPerformance)),
          soundFX_(source.insertFXBlock(InsertFXSide::kSound)) {}

    bool build(std::int32_t id) {
        if (id >= kSysPBDownRange && id <= kSysRewindSound) return systemDump();
        if (kDrumKeyParams.contains(id)) return drumKey(id);
        if (id >= kKFXModSource && id <= kKFXInsertFXParam32)
            return insertFXKind_ && insertFXField(id, id, kKitInsertFXIds, kitFX_);
        if (id >= kSoundPitchTable && id <= kSoundFinderCat)
            return field(target(soundObject(), kSoundCommon), soundCommonParamMap, id);
        if (kLayerParams.contains(id)) return layerParameter(id);
        if (id == kSFXProgFXBus) {
            // A sound-common field; addressed with the insert effect, it is part of that.
            const SysexTarget t = insertFXKind_ ? target(kInsertFXObject, kObjectWide)
                                                : target(kSoundObject, kSoundCommon);
            return field(t, soundCommonParamMap, id);
        }
        if (id >= kSFXModSource && id <= kSFXInsertFXParam32)
            return insertFXKind_ &&
                   insertFXField(id, kitInsertFXIdOf(id), kSoundInsertFXIds, soundFX_);
        if (isLayerNameTag(id)) return layerName(id);
        if (isWaveformTag(id)) return layerWaveform(id);
        if (id == kSoundName) return name(target(kSoundObject, kSoundCommon), kSoundName, 8);
        if (id == kDrumKitName) return drumKitName();
        // No field carries it (the layer count travels with the whole sound; the dump targets
        // and the keyboard channel are the editor's own).
        return false;
    }

private:
    SysexTarget target(std::uint8_t object, std::uint8_t section, int index = 0) const {
        return {object, program_, bank_, section, byte7(index), byte7(index >> 7)};
    }
    std::uint8_t soundObject() const { return insertFXKind_ ? kInsertFXObject : kSoundObject; }

    // The value message of the map entry `key` for instance `instance`, at the entry's offset
    // plus `shift`.
    bool field(const SysexTarget& t, const DumpRecordMap& map, std::int32_t key, int instance = 0,
               std::int32_t shift = 0) {
        const DumpMapEntry* entry = map.find(key);
        if (entry == nullptr) return false;
        const auto value = dumpFieldValue(map, *entry, source_, instance);
        if (!value) return false;
        appendParameterMessage(out_, header_, t, entry->field.offset + shift, entry->field.width,
                               *value);
        return true;
    }

    bool name(const SysexTarget& t, std::int32_t id, std::int32_t address) {
        appendNameParameterMessage(out_, header_, t, address, source_.nameValue(id));
        return true;
    }

    // The device takes System settings only as a whole record: the message is the System dump.
    bool systemDump() {
        const SystemChunk chunk = systemChunk(source_);
        appendDumpMessage(out_, header_, objectAddress(kObjectSystem, 0, 0), chunk.data(),
                          chunk.size());
        return true;
    }

    bool drumKey(std::int32_t id) {
        const int k = kDrumKeyParams.indexOf(id);
        const std::uint8_t object = insertFXKind_ ? kInsertFXObject : kDrumKitObject;
        return field(target(object, kObjectWide), drumKeyParamMap, drumKeyParamKey(id), k,
                     static_cast<std::int32_t>(kDrumKeyRecordSize) * k);
    }

    // An insert-effect field at the kit's addresses (`kitId` names it there), with the value of
    // `id` on its own side.
    bool insertFXField(std::int32_t id, std::int32_t kitId, const InsertFXIds& ids,
                       const InsertFXBlock& block) {
        const SysexTarget t = target(kInsertFXObject, kObjectWide);
        const InsertFXBlockMapping mapping(block);
        if (appendInsertFXFieldMessage(out_, header_, t, id, kInsertFXMessageFields, ids, source_,
                                       mapping))
            return true;
        const auto address = drumKitFXParamMap.field(kitId);
        if (!address) return false;
        appendParameterMessage(out_, header_, t, address->offset, address->width,
                               plainOf(source_, id));
        return true;
    }

    int layerCount() const { return plainOf(source_, kSoundNumLayers); }

    bool layerParameter(std::int32_t id) {
        const int n = kLayerParams.indexOf(id);
        if (n >= layerCount()) return false;
        return field(target(soundObject(), kLayerSection, n), layerParamMap, layerParamKey(id), n);
    }

    bool layerName(std::int32_t id) {
        const int n = id - kLayer1Name;
        if (n >= layerCount()) return false;
        const auto address = layerParamMap.field(kLayer1Name);
        return name(target(kSoundObject, kLayerSection, n), id, address->offset);
    }

    bool layerWaveform(std::int32_t id) {
        const int n = id - kLayer1Waveform;
        if (n >= layerCount()) return false;
        const auto address = layerParamMap.field(kLayer1Waveform);
        // The record's four bytes as one word: the wave number most significant byte first,
        // then its set least significant byte first.
        std::uint8_t code[4];
        writeDumpWaveform(code, source_.waveformValue(id));
        appendParameterMessage(out_, header_, target(kSoundObject, kLayerSection, n),
                               address->offset, address->width, readBigEndian(code, 4));
        return true;
    }

    // The device names only a stored kit; its edit kits keep their fixed names.
    bool drumKitName() {
        if (plainOf(source_, kDrumKitDumpUseBankProg) != kStoredKitTarget) return false;
        return name(target(kSoundObject, kLayerSection), kDrumKitName, kDrumKitNameMessageAddress);
    }

    SysexBytes& out_;
    const SysexHeader header_;
    const bool insertFXKind_;
    const std::uint8_t program_;
    const std::uint8_t bank_;
    const DumpValueSource& source_;
    const InsertFXBlock& kitFX_;
    const InsertFXBlock& soundFX_;
};

}  // namespace

SysexHeader Plug::sysexHeader() const {
    const std::int32_t model = getModelByte();
    return {static_cast<std::uint8_t>(model == kTavik76Model ? kTavik76WireModel : model),
            static_cast<std::uint8_t>(getDeviceId() & 0x7F)};
}

bool Plug::buildMessage(SysexBytes& out, int type, int kind, int bank, int program,
                        std::int32_t id) {
    const SysexHeader header = sysexHeader();
    const std::size_t start = out.size();
    bool built = false;
    switch (type) {
        case kSysexRequestAlt:
        case kSysexRequest:
            if (kind != kObjectSystem && kind != kObjectSound && kind != kObjectDrumKit) break;
            appendDumpRequest(out, header, type, objectAddress(kind, bank, program));
            built = true;
            break;
        case kSysexCommand:
            appendCommand(out, header, kind, bank, program, id);
            built = true;
            break;
        case kSysexParameter:
            built = ParameterMessage(out, header, kind, bank, program, *this).build(id);
            break;
        default:
            break;
    }
    // A message that names no field would be refused by the device: none is left behind.
    if (!built) out.resize(start);
    return built;
}

bool Plug::sendMessage(int flag, int type, int kind, int bank, int program, std::int32_t id) {
    SysexBytes message;
    if (!buildMessage(message, type, kind, bank, program, id)) return false;
    return sendSysex(message, flag);
}

namespace {

void buildInsertFXSeries(Plug& plug, SysexBytes& out, const InsertFXIds& ids, InsertFXSide side) {
    const InsertFXBlockMapping mapping(plug.insertFXBlock(side));
    for (std::int32_t id : insertFXMessageIds(plug, ids, mapping))
        plug.buildMessage(out, kSysexParameter, kInsertFXObject, kEditBufferSlot, kEditBufferSlot,
                          id);
}

}  // namespace

void Plug::buildSoundInsertFXMessages(SysexBytes& out) {
    buildInsertFXSeries(*this, out, kSoundInsertFXIds, InsertFXSide::kSound);
}

void Plug::buildDrumKitInsertFXMessages(SysexBytes& out) {
    buildInsertFXSeries(*this, out, kKitInsertFXIds, InsertFXSide::kPerformance);
}

}  // namespace parlune
