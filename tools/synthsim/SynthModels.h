#pragma once
// The models of the synthesizer family the simulator can play. All of them speak the same SysEx
// protocol (one engine, SynthDevice); a model only tells what is particular to it: its model
// byte, which object kinds it stores, what a valid record of each kind looks like, where a
// parameter message's field lies in a record, and what a fresh device holds.
//
//   rack      model byte 0: System, sounds, performances (the edit buffer at 7F 7F) and drum
//             kits (the performance's kit at program 0 of bank 10).
//   keyboard  model byte 1 or 2: System, sounds and drum kits; no performances. A fresh device
//             holds the two edit kits (programs 0 and 1 of bank 10) and one sound in slot 127
//             of bank 1.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "device/SysexCodec.h"

namespace synthsim {

// Objects every rack holds from the start.
constexpr SysexAddress kSystemAddress{kObjectSystem, 0, 0};
constexpr SysexAddress kEditBufferAddress{kObjectPerformance, 0x7F, 0x7F};
// The drum kit a performance plays: program 0 of bank 10.
constexpr SysexAddress kEditKitAddress{kObjectDrumKit, 0, 10};

// Objects every keyboard holds from the start: the song and the rhythm edit kits, and the sound
// of flash slot 127.
constexpr SysexAddress kSongEditKitAddress{kObjectDrumKit, 0, 10};
constexpr SysexAddress kRhythmEditKitAddress{kObjectDrumKit, 1, 10};
constexpr SysexAddress kFlashSoundAddress{kObjectSound, 127, 1};

// Record sizes and offsets of the rack's layout.
constexpr std::size_t kSystemBodySize = 28;
constexpr std::size_t kPerformanceBodySize = 1398;
constexpr std::size_t kDrumKitChunkSize = 412;
constexpr std::size_t kSoundFixedSize = 140;  // up to the first layer record
constexpr std::size_t kMaxLayers = 16;

// The keyboard's layout. The sound and the drum kit chunk are laid out as on the rack.
constexpr std::size_t kKeyboardSystemBodySize = 40;
constexpr std::size_t kLayerRecordSize = 180;
constexpr std::size_t kDrumKeyRecordsOffset = 28;  // in the DRM1 chunk
constexpr std::size_t kDrumKeyCount = 64;
constexpr std::size_t kDrumKeyRecordSize = 6;

// The record bodies a fresh rack holds.
SysexBytes defaultSystemBody(std::uint8_t deviceId);
SysexBytes defaultPerformanceBody();
SysexBytes defaultDrumKitBody();

// The record bodies a fresh keyboard holds.
SysexBytes keyboardSystemBody(std::uint8_t deviceId);
SysexBytes keyboardEditKitBody(std::string_view name);
SysexBytes keyboardSoundBody(std::string_view name);

// Where a parameter field may land: a stretch of one record.
struct RecordSection {
    std::size_t start = 0;
    std::size_t length = 0;
};

struct DeviceModel {
    std::string_view name;
    // The kinds of object this model stores and answers requests for, one bit per kind.
    unsigned kinds = 0;
    bool hasKind(int kind) const { return kind >= 0 && kind < 8 && (kinds >> kind) & 1u; }
    // Whether a received body is a record of `kind` this model can keep.
    bool (*bodyFits)(std::uint8_t kind, const SysexBytes& body) = nullptr;
    // The object whose record a parameter message addresses (its six target bytes), if any.
    std::optional<SysexAddress> (*fieldObject)(const SysexTarget& target) = nullptr;
    // The section of that object's record the message's address counts from; none when the
    // record has no such section.
    std::optional<RecordSection> (*fieldSection)(const SysexTarget& target,
                                                 const SysexBytes& body) = nullptr;
    // The objects of a fresh device.
    std::vector<std::pair<SysexAddress, SysexBytes>> (*freshMemory)(std::uint8_t deviceId) =
        nullptr;
};

const DeviceModel& rackModel();
const DeviceModel& keyboardModel();
// The model a model byte names: 1 and 2 are keyboards; every other byte gets the rack's
// behaviour.
const DeviceModel& modelForByte(std::uint8_t modelByte);

}  // namespace synthsim
