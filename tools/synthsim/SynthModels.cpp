#include "tools/synthsim/SynthModels.h"

#include <algorithm>
#include <cstring>

namespace synthsim {

namespace {

std::uint32_t readBig32(const SysexBytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

void writeBig32(SysexBytes& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 24);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 16);
    bytes[at + 2] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 3] = static_cast<std::uint8_t>(value);
}

void writeText(SysexBytes& bytes, std::size_t at, std::string_view text, std::size_t width) {
    for (std::size_t i = 0; i < width && i < text.size(); ++i)
        bytes[at + i] = static_cast<std::uint8_t>(text[i]);
}

// A chunk header: a big-endian length that counts the whole chunk, then a four-letter tag.
void writeChunkHeader(SysexBytes& bytes, std::size_t at, std::uint32_t length,
                      std::string_view tag) {
    writeBig32(bytes, at, length);
    writeText(bytes, at + 4, tag, 4);
}

bool hasChunkHeader(const SysexBytes& body, std::size_t at, std::string_view tag) {
    return at + 8 <= body.size() && std::memcmp(body.data() + at + 4, tag.data(), 4) == 0;
}

// A chunk at `at` with this tag whose length field says `length`.
bool hasChunk(const SysexBytes& body, std::size_t at, std::string_view tag, std::size_t length) {
    return hasChunkHeader(body, at, tag) && readBig32(body, at) == length;
}

std::uint8_t sectionOf(const SysexTarget& target) {
    return target[3];
}

int layerOf(const SysexTarget& target) {
    return target[4] | (target[5] << 7);
}

// A sound record's sections: 1 the common record, whose offset sits at 20; 2 the record of
// layer L, whose offset sits at 76 + 4 L in the layer table. Each section's own length field
// tells how far it reaches.
std::optional<RecordSection> soundSection(const SysexBytes& body, int section, int layer) {
    if (body.size() < kSoundFixedSize || (section == 2 && layer >= int(kMaxLayers)))
        return std::nullopt;
    const std::size_t start =
        readBig32(body, section == 1 ? 20 : 76 + 4 * static_cast<std::size_t>(layer));
    if (start == 0 || start > body.size() - 8) return std::nullopt;
    return RecordSection{start, std::min<std::size_t>(readBig32(body, start), body.size() - start)};
}

// ---- The rack ----

// Whether a received body can be a record of its kind: the record's own header must name the
// kind and tell the body's size. A device that stored anything else could not play it.
bool rackBodyFits(std::uint8_t kind, const SysexBytes& body) {
    switch (kind) {
        case kObjectSystem:
            return body.size() == kSystemBodySize && hasChunk(body, 0, "GBL1", kSystemBodySize);
        case kObjectSound:
            return body.size() >= kSoundFixedSize && hasChunk(body, 0, "PRG1", body.size());
        case kObjectPerformance:
            return body.size() == kPerformanceBodySize &&
                   hasChunk(body, 0, "PRF1", kPerformanceBodySize);
        case kObjectDrumKit:
            // An insert effect chunk may follow the kit; the kit's length counts it.
            return body.size() >= kDrumKitChunkSize && hasChunk(body, 0, "DRM1", body.size());
        default:
            return false;
    }
}

// Rack parameter targets: T1 the object (1 sound, 2 performance), T2 program, T3 bank, T4 the
// section (0 the whole performance record, 1 the sound's common record, 2 a layer record), T5
// and T6 the layer number, low bits first. The address counts bytes from the start of the
// section.
std::optional<SysexAddress> rackFieldObject(const SysexTarget& target) {
    const int program = target[1];
    const int bank = target[2];
    const int section = sectionOf(target);
    const int layer = layerOf(target);
    if (section == 0 && target[0] == kObjectPerformance && layer == 0)
        return objectAddress(kObjectPerformance, bank, program);
    if ((section == 1 && layer == 0) || section == 2)
        return objectAddress(kObjectSound, bank, program);
    return std::nullopt;
}

std::optional<RecordSection> rackFieldSection(const SysexTarget& target, const SysexBytes& body) {
    if (sectionOf(target) == 0) return RecordSection{0, body.size()};
    return soundSection(body, sectionOf(target), layerOf(target));
}

void appendRackDrumKitChunk(SysexBytes& body) {
    const std::size_t at = body.size();
    body.resize(at + kDrumKitChunkSize, 0);
    writeChunkHeader(body, at, kDrumKitChunkSize, "DRM1");
    // The kit of the edit buffer carries this name, closed by a byte that is no character.
    writeText(body, at + 8, "PerfEditKit", 16);
    body[at + 19] = 0x9C;
    body[at + 24] = 38;  // category
    body[at + 25] = 35;
    body[at + 26] = 64;  // key records
    body[at + 27] = 6;   // bytes per key record
}

std::vector<std::pair<SysexAddress, SysexBytes>> rackMemory(std::uint8_t deviceId) {
    return {{kSystemAddress, defaultSystemBody(deviceId)},
            {kEditBufferAddress, defaultPerformanceBody()},
            {kEditKitAddress, defaultDrumKitBody()}};
}

// ---- The keyboard ----

// An insert effect chunk at `at` that closes the body: 42 bytes of header and algorithm, then
// the two-byte slots whose count sits at 21.
bool closingEffectChunk(const SysexBytes& body, std::size_t at) {
    if (at + 42 > body.size() || !hasChunk(body, at, "IFX1", body.size() - at)) return false;
    return body.size() - at == 42 + 2 * std::size_t{body[at + 21]};
}

// The DRM1 chunk: its length counts the body, an insert effect chunk included; the three bytes
// after the category tell 35, 64 key records of 6 bytes.
bool keyboardKitFits(const SysexBytes& body) {
    if (body.size() < kDrumKitChunkSize || !hasChunk(body, 0, "DRM1", body.size()) ||
        body[25] != 0x23 || body[26] != 0x40 || body[27] != 0x06)
        return false;
    return body.size() == kDrumKitChunkSize || closingEffectChunk(body, kDrumKitChunkSize);
}

// A sound: PRG1 with the whole length, the offset table (insert effect at 16, common record 32
// at 20, layer table 68 at 24), the common record, the layer table of 16 offsets of which the
// first n (1-16) name the layer records in order from 140, those records, and an insert effect
// chunk after them when the offset at 16 is not 0.
bool keyboardSoundFits(const SysexBytes& body) {
    if (body.size() < kSoundFixedSize || !hasChunk(body, 0, "PRG1", body.size()) ||
        !hasChunk(body, 8, "OFST", 24) || readBig32(body, 20) != 32 || readBig32(body, 24) != 68 ||
        !hasChunk(body, 32, "PGP1", 36) || !hasChunk(body, 68, "OFST", 72))
        return false;
    std::size_t layers = 0;
    while (layers < kMaxLayers && readBig32(body, 76 + 4 * layers) != 0) ++layers;
    if (layers == 0) return false;
    for (std::size_t i = 0; i < kMaxLayers; ++i) {
        const std::size_t expected = i < layers ? kSoundFixedSize + kLayerRecordSize * i : 0;
        if (readBig32(body, 76 + 4 * i) != expected) return false;
    }
    const std::size_t effect = kSoundFixedSize + kLayerRecordSize * layers;
    if (effect > body.size()) return false;
    for (std::size_t i = 0; i < layers; ++i)
        if (!hasChunk(body, kSoundFixedSize + kLayerRecordSize * i, "LYR1", kLayerRecordSize))
            return false;
    const std::uint32_t effectOffset = readBig32(body, 16);
    if (effectOffset == 0) return body.size() == effect;
    return effectOffset == effect && closingEffectChunk(body, effect);
}

bool keyboardBodyFits(std::uint8_t kind, const SysexBytes& body) {
    switch (kind) {
        case kObjectSystem:
            return body.size() == kKeyboardSystemBodySize &&
                   hasChunk(body, 0, "GBL1", kKeyboardSystemBodySize);
        case kObjectSound:
            return keyboardSoundFits(body);
        case kObjectDrumKit:
            return keyboardKitFits(body);
        default:
            return false;
    }
}

// Keyboard parameter targets: T1 the object (1 sound, 2 insert effect, 3 drum kit), T2 program,
// T3 bank, T4 the section (0 the object as a whole, 1 the sound's common record, 2 a layer
// record), T5 and T6 the layer number, low bits first. A drum kit's addresses count from its
// first key record; a sound's from the start of the section. The insert effect has no record
// of its own here: its messages stay in the parameter memory only.
std::optional<SysexAddress> keyboardFieldObject(const SysexTarget& target) {
    const std::uint8_t object = target[0];
    const std::uint8_t program = target[1];
    const std::uint8_t bank = target[2];
    const int section = sectionOf(target);
    const int layer = layerOf(target);
    if (object == kObjectDrumKit && section == 0 && layer == 0)
        return SysexAddress{kObjectDrumKit, program, bank};
    if (object == kObjectSound && ((section == 1 && layer == 0) || section == 2))
        return SysexAddress{kObjectSound, program, bank};
    return std::nullopt;
}

std::optional<RecordSection> keyboardFieldSection(const SysexTarget& target,
                                                  const SysexBytes& body) {
    if (target[0] == kObjectDrumKit) {
        constexpr std::size_t keys = kDrumKeyCount * kDrumKeyRecordSize;
        if (body.size() < kDrumKeyRecordsOffset + keys) return std::nullopt;
        return RecordSection{kDrumKeyRecordsOffset, keys};
    }
    return soundSection(body, sectionOf(target), layerOf(target));
}

std::vector<std::pair<SysexAddress, SysexBytes>> keyboardMemory(std::uint8_t deviceId) {
    return {{kSystemAddress, keyboardSystemBody(deviceId)},
            {kSongEditKitAddress, keyboardEditKitBody("SongEditKit")},
            {kRhythmEditKitAddress, keyboardEditKitBody("RthmEditKit")},
            {kFlashSoundAddress, keyboardSoundBody("Flash Piano")}};
}

}  // namespace

SysexBytes defaultSystemBody(std::uint8_t deviceId) {
    SysexBytes body(kSystemBodySize, 0);
    writeChunkHeader(body, 0, kSystemBodySize, "GBL1");
    body[8] = 10;  // pitch-bend down and up ranges of 2 semitones, stored as 12 - range
    body[9] = 10;
    body[12] = 0;  // tempo 120, two bytes
    body[13] = 120;
    body[23] = 0x7F;  // every receive switch on
    body[24] = deviceId & 0x7F;
    return body;
}

SysexBytes defaultPerformanceBody() {
    SysexBytes body(kPerformanceBodySize - kDrumKitChunkSize, 0);
    writeChunkHeader(body, 0, kPerformanceBodySize, "PRF1");
    writeText(body, 8, "Init Performance", 16);
    for (std::size_t part = 0; part < 16; ++part) {
        const std::size_t record = 44 + 42 * part;
        body[record + 0] = static_cast<std::uint8_t>(part);  // MIDI channel
        body[record + 4] = 100;                              // volume
        body[record + 5] = 64;                               // pan, centre
    }
    // The effects block: a tag without length, then the distances from the tag to the four
    // effect blocks, each an identifier, a 16-byte name and its parameter slots.
    writeText(body, 716, "EFX1", 4);
    writeBig32(body, 730, 30);
    writeBig32(body, 734, 114);
    writeBig32(body, 738, 198);
    writeBig32(body, 742, 234);
    writeBig32(body, 746, 0x001A0000);
    writeText(body, 750, "System Shell", 16);
    writeBig32(body, 830, 0x00120005);
    writeText(body, 834, "Parametric EQ", 16);
    writeBig32(body, 914, 0x00040000);
    writeText(body, 918, "Global Chorus", 16);
    writeBig32(body, 950, 0x00010000);
    writeText(body, 954, "Global Reverb", 16);
    appendRackDrumKitChunk(body);
    return body;
}

SysexBytes defaultDrumKitBody() {
    SysexBytes body;
    appendRackDrumKitChunk(body);
    return body;
}

SysexBytes keyboardSystemBody(std::uint8_t deviceId) {
    SysexBytes body(kKeyboardSystemBodySize, 0);
    writeChunkHeader(body, 0, kKeyboardSystemBodySize, "GBL1");
    body[8] = 10;  // pitch-bend down and up ranges of 2 semitones, stored as 12 - range
    body[9] = 10;
    body[23] = 0x1F;  // the receive switches on
    body[24] = deviceId & 0x7F;
    body[38] = 0x0F;  // every output routed
    return body;
}

// An edit kit: its name of 11 characters closed by 9C, category 38, and 64 keys each playing a
// program of flash bank 1, centred (pan 0), at unity volume (0), without effect bus. The two edit
// kits play different programs, so that one cannot pass for the other.
SysexBytes keyboardEditKitBody(std::string_view name) {
    SysexBytes body(kDrumKitChunkSize, 0);
    writeChunkHeader(body, 0, kDrumKitChunkSize, "DRM1");
    writeText(body, 8, name, 11);
    body[19] = 0x9C;
    body[24] = 38;  // category
    body[25] = 0x23;
    body[26] = 0x40;  // key records
    body[27] = 0x06;  // bytes per key record
    const std::uint8_t firstProgram = name.starts_with("Rthm") ? 64 : 0;
    for (std::size_t k = 0; k < kDrumKeyCount; ++k) {
        std::uint8_t* key = body.data() + kDrumKeyRecordsOffset + kDrumKeyRecordSize * k;
        key[0] = 1;                                            // bank
        key[1] = static_cast<std::uint8_t>(firstProgram + k);  // program
    }
    return body;
}

// A sound of one layer and no insert effect.
SysexBytes keyboardSoundBody(std::string_view name) {
    constexpr std::size_t layer = kSoundFixedSize;
    SysexBytes body(kSoundFixedSize + kLayerRecordSize, 0);
    writeChunkHeader(body, 0, static_cast<std::uint32_t>(body.size()), "PRG1");
    writeChunkHeader(body, 8, 24, "OFST");
    writeBig32(body, 16, 0);  // no insert effect
    writeBig32(body, 20, 32);
    writeBig32(body, 24, 68);
    writeChunkHeader(body, 32, 36, "PGP1");
    writeText(body, 32 + 8, name, 16);
    body[32 + 25] = 10;  // pitch-bend up and down ranges of 2, stored as 12 - range
    body[32 + 26] = 10;
    writeChunkHeader(body, 68, 72, "OFST");
    writeBig32(body, 76, static_cast<std::uint32_t>(layer));
    writeChunkHeader(body, layer, kLayerRecordSize, "LYR1");
    body[layer + 10] = 1;     // layer on
    body[layer + 14] = 0x90;  // triggered by note-on
    body[layer + 15] = 108;   // key range C8 ...
    body[layer + 16] = 21;    // ... down to A0
    body[layer + 17] = 127;   // velocity range
    body[layer + 18] = 1;
    body[layer + 21] = 0xFA;  // volume, -6 dB as a signed byte
    writeText(body, layer + 32, "Piano Layer", 16);
    body[layer + 101] = 0x03;  // pitch bend and sustain pedal on
    for (const std::size_t envelope : {104, 124, 144}) writeText(body, layer + envelope, "ENV1", 4);
    writeText(body, layer + 164, "LFO1", 4);
    return body;
}

const DeviceModel& rackModel() {
    static const DeviceModel model{
        "rack",
        (1u << kObjectSystem) | (1u << kObjectSound) | (1u << kObjectPerformance) |
            (1u << kObjectDrumKit),
        &rackBodyFits,
        &rackFieldObject,
        &rackFieldSection,
        &rackMemory,
    };
    return model;
}

const DeviceModel& keyboardModel() {
    static const DeviceModel model{
        "keyboard",
        (1u << kObjectSystem) | (1u << kObjectSound) | (1u << kObjectDrumKit),
        &keyboardBodyFits,
        &keyboardFieldObject,
        &keyboardFieldSection,
        &keyboardMemory,
    };
    return model;
}

const DeviceModel& modelForByte(std::uint8_t modelByte) {
    return modelByte == 1 || modelByte == 2 ? keyboardModel() : rackModel();
}

}  // namespace synthsim
