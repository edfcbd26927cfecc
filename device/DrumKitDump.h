#pragma once
// The Drum Kit record, shared by both products: a "DRM1" chunk of 412 bytes
//
//   0    length (412, plus the "IFX1" chunk that follows in a drum kit dump), "DRM1"
//   8    the name (16 bytes), or an edit kit's fixed name: its letters, 9C (hex), zeros
//   24   finder category, then 35, 64 (key records), 6 (bytes per key record)
//   28   64 key records of 6 bytes (bank, program, pan, volume, tuning shift, effect bus)
//
// followed, in a drum kit dump, by the "IFX1" chunk of the kit's insert effect when it has one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "device/DumpRecord.h"
#include "device/SoundDump.h"
#include "device/SysexCodec.h"

constexpr std::size_t kDrumKitChunkLength = 412;
constexpr int kDrumKitKeys = 64;
constexpr std::size_t kDrumKitKeyRecordOffset = 28;
constexpr std::size_t kDrumKitKeyRecordSize = 6;
constexpr std::uint8_t kEditKitCategory = 38;

struct DrumKitDumpLayout {
    const DumpRecordMap& common;  // the kit's name, offsets from the chunk
    const DumpRecordMap& key;     // key 1's fields inside its 6-byte record, instance ids
    std::int32_t finderCategory;
    // Key 1's bank, program and effect bus (keys of `key`; key k's through its instance ids).
    std::int32_t keyBank;
    std::int32_t keyProgram;
    std::int32_t keyFXBus;
};

// The insert effect's bus, and the bank and program a key's sound must not come from for the
// key to use that bus.
constexpr int kInsertFXBus = 0;
constexpr int kNoInsertFXBank = 18;
constexpr int kNoInsertFXProgram = 127;

// Whether some key of the kit plays a sound through the insert effect: its effect bus is the
// insert bus, its bank is not 18 and its program not 127. A kit with no such key leaves its
// insert effect out of its dump.
bool drumKitKeyUsesInsertFX(const DrumKitDumpLayout& layout, const DumpValueSource& source);

// Appends the "DRM1" chunk with the length field 412 + `extraLength`. With an edit kit's name
// (up to 11 characters, written as they stand) the category is 38; with an empty one the kit's
// own name (7-bit) and category are written.
void appendDrumKitChunk(SysexBytes& body, const DrumKitDumpLayout& layout,
                        const DumpValueSource& source, std::string_view editKitName,
                        std::uint32_t extraLength);

// Checks the chunk at `offset`: its length is at least 412 and it ends exactly where the body
// ends, its tag is "DRM1" and bytes 25-27 are 35, 64, 6. When more than the 412 bytes follow and
// they hold an "IFX1" chunk (that tag and a length of at least 42), that chunk's 42 bytes and the
// slots of its algorithm must lie inside the body. Nothing, when any of this fails.
struct DrumKitChunkCheck {
    std::size_t length = 0;
    // The "IFX1" chunk behind the record, or nothing when none (or something else) follows.
    std::optional<std::size_t> effectOffset;
};
std::optional<DrumKitChunkCheck> checkDrumKitChunk(const std::uint8_t* body, std::size_t size,
                                                   std::size_t offset);

// A bank entry's view of the chunk at `offset` (hasFX when more than a chunk header follows the
// 412 bytes; no layers; the category at most 38).
std::optional<SoundDumpSummary> readDrumKitSummary(const std::uint8_t* body, std::size_t size,
                                                   std::size_t offset);

// Applies the name and the 64 key records of a checked chunk at `offset` (the category is the
// caller's, which knows whether the kit is an edit kit).
void readDrumKitKeys(const DrumKitDumpLayout& layout, const std::uint8_t* body, std::size_t offset,
                     DumpValueSink& sink);
