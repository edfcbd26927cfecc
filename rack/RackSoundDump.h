#pragma once
// The rack's Sound dump and the Sound's link container, built from any value source (the rack's
// device model, or a plain table in tests) and applied to any sink. The insert effect's
// algorithm-dependent fields go through the sound side's InsertFXParameterMapping.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "device/DumpInsertFX.h"
#include "device/LinkSysexContainer.h"
#include "device/SoundDump.h"
#include "device/SysexCodec.h"
#include "rack/RackDumpMaps.h"
#include "rack/RackParamIds.h"

namespace tobrace {

extern const SoundDumpLayout kRackSoundLayout;
inline constexpr InsertFXIds kSoundInsertFXIds{
    kSFXModSource,      kSFXModDest,      kSFXModSourceMin,   kSFXModSourceMax,
    kSFXModDestMin,     kSFXModDestMax,   kSFXChorusMix,      kSFXReverbAmt,
    kSFXInsertInputMix, kSFXInsertFXAlgo, kSFXInsertFXParam1,
};
extern const LinkContainerLayout kSoundLinkLayout;  // layer parameters 1281-3072

// The body length for `layers` layers and the insert-effect algorithm (-1 for none).
std::size_t soundBodyLength(int layers, int algorithm);

// Appends the whole Sound dump message: header, 02, kind 01, X = kSoundDumpProg, Y =
// kSoundDumpBank, the packed length, the packed "PRG1" body, its checksum and F7.
void buildSoundDump(SysexBytes& destination, SysexHeader header, const DumpValueSource& source,
                    const InsertFXParameterMapping& soundFX, const PreservedDumpBytes& kept);

// Applies a received Sound body (unpacked); see applySoundBody for the checks. On success the
// kept bytes of the sound and of its layers are replaced.
bool parseSoundDump(const std::uint8_t* body, std::size_t size, InsertFXValueSink& sink,
                    const InsertFXParameterMapping& soundFX, ObjectLinkFlags& soundLinks,
                    PreservedDumpBytes& kept);

// What a bank list shows of a received Sound body; nothing when the body fails the checks.
std::optional<SoundDumpSummary> readSoundSummary(const std::uint8_t* body, std::size_t size);

// Appends the link container of the current sound, addressed like its dump.
bool buildSoundLinksMessage(SysexBytes& destination, const DumpValueSource& source,
                            const ObjectLinkFlags& soundLinks);
// Applies a received sound container's text; false, changing nothing, when it is not JSON.
bool readSoundLinks(std::string_view text, ObjectLinkFlags& soundLinks);

}  // namespace tobrace
