#pragma once
// The Sound record, shared by both products: a "PRG1" chunk of
//
//   0    length L = 140 + 180 n + I, "PRG1"
//   8    24, "OFST", the "IFX1" offset (0 without insert effect), 32, 68, four kept bytes
//   32   "PGP1": 36 bytes of common fields (name, values, four kept bytes at 27, 28, 30, 31)
//   68   72, "OFST", the offsets of the 16 layer records (140 + 180 i for i < n, else 0)
//   140  n "LYR1" records of 180 bytes (fields, block tags "ENV1" x3 and "LFO1", 23 kept bytes)
//   140 + 180 n   the "IFX1" chunk of I = 42 + 2 * slot count bytes, when the sound has one
//
// The product supplies the record maps and identifiers; the code knows nothing of its model.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "device/DumpInsertFX.h"
#include "device/DumpRecord.h"
#include "device/LinkSysexContainer.h"
#include "device/SysexCodec.h"

constexpr std::size_t kSoundFixedSize = 140;  // up to the first layer record
constexpr std::size_t kSoundLayerSize = 180;
constexpr int kSoundMaxLayers = 16;

// Record bytes that no parameter describes, kept from the last sound applied and written back:
// bytes 28-31 of the body and 27, 28, 30, 31 of "PGP1"; 23 bytes of each layer record.
using SoundCommonKeptBytes = std::array<std::uint8_t, 8>;
using SoundLayerKeptBytes = std::array<std::array<std::uint8_t, 23>, kSoundMaxLayers>;

struct SoundDumpLayout {
    const DumpRecordMap& common;  // "PGP1" fields, offsets from the chunk
    const DumpRecordMap& layer;   // "LYR1" fields of layer 1 and the instance ids of the others
    std::int32_t numLayers;       // the layer count parameter
    std::int32_t finderCategory;  // its field in `common` gives a bank entry's category
    InsertFXIds effect;           // the sound's insert effect
    // Link flags cleared when a sound is applied (inclusive).
    std::int32_t firstLinkedId;
    std::int32_t lastLinkedId;
};

// What a bank list shows of a sound or drum kit record.
struct SoundDumpSummary {
    std::string name;
    int layers = 0;
    int category = 0;
    bool hasFX = false;
    bool isDrumKit = false;
};
constexpr int kMaxFinderCategory = 38;

// The body for the source's layer count (kept within 0-16) and insert effect.
SysexBytes buildSoundBody(const SoundDumpLayout& layout, const DumpValueSource& source,
                          const InsertFXParameterMapping& effect,
                          const SoundCommonKeptBytes& keptCommon,
                          const SoundLayerKeptBytes& keptLayers);

// Checks a received body. It is refused, nothing of it being used, unless: its length field is
// exactly its size; the tags are "PRG1", "OFST" (or "OFTT") and "OFST"; the first table's length
// is not 0 and the values at 20, 24 and 68 are 32, 68 and 72; the layer offsets are 1-16 nonzero
// entries with no zero before a nonzero one, the first 140, each at 140 or later with its whole
// record inside the body, and 140 + 180 n not past the end; and the "IFX1" offset is 0, or at 140
// or later with the chunk's 42 bytes and the slots of its algorithm inside the body.
struct SoundBodyCheck {
    int layers = 0;
    std::array<std::size_t, kSoundMaxLayers> layerOffsets{};
    std::size_t effectOffset = 0;
};
std::optional<SoundBodyCheck> checkSoundBody(const std::uint8_t* body, std::size_t size);

std::optional<SoundDumpSummary> readSoundSummary(const SoundDumpLayout& layout,
                                                 const std::uint8_t* body, std::size_t size);

// Applies a received body to the model: clears the sound's link flags (and the group and
// waveform links of the layers it brings), sets the layer count, the common fields, each layer,
// the kept bytes, then the insert effect (the algorithm set to -1 when there is none). False,
// changing nothing, when the body fails checkSoundBody.
bool applySoundBody(const SoundDumpLayout& layout, const std::uint8_t* body, std::size_t size,
                    const InsertFXParameterMapping& effect, InsertFXValueSink& sink,
                    ObjectLinkFlags& links, SoundCommonKeptBytes& keptCommon,
                    SoundLayerKeptBytes& keptLayers);
