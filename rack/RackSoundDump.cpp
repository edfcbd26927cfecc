/*
 * Binds the shared sound dump code to the rack's parameters: the functions here pass
 * kRackSoundLayout or kSoundLinkLayout on to general builders and readers. A dump is built as a
 * complete body first and then wrapped as a message, while a received body goes straight to
 * applySoundBody. The dump and the link container take their address from the same helper, so both
 * name the same sound.
 */
#include "rack/RackSoundDump.h"

#include "rack/RackParamIds.h"
#include "rack/RackParams.h"

namespace tobrace {

// A received sound clears the link flags of ids 1281-3114 (the layers and the sound effect).
constinit const SoundDumpLayout kRackSoundLayout{
    soundCommonParamMap, layerParamMap,   kSoundNumLayers,     kSoundFinderCat,
    kSoundInsertFXIds,   kLayer1UseLayer, kSFXInsertFXParam31,
};

// Runs from the first id of layer 1 to the last id of the last layer, 1281-3072, so the sound
// effect's ids above it stay out of the container.
constinit const LinkContainerLayout kSoundLinkLayout{
    kObjectSound, kLayerParams.first, kLayerParams.first + kLayerParams.stride* kNumLayers - 1,
    true};

namespace {

// Unlike a performance, a sound has no edit buffer case here: the bank and program parameters are
// used in every case.
SysexAddress soundAddress(const DumpValueSource& source) {
    return objectAddress(kObjectSound, truncatePlain(source.plainValue(kSoundDumpBank)),
                         truncatePlain(source.plainValue(kSoundDumpProg)));
}

}  // namespace

// The layer count must not be negative, since the cast to an unsigned type would turn it into a
// huge length.
std::size_t soundBodyLength(int layers, int algorithm) {
    return kSoundFixedSize + kSoundLayerSize * static_cast<std::size_t>(layers) +
           insertFXChunkLength(algorithm);
}

void buildSoundDump(SysexBytes& destination, SysexHeader header, const DumpValueSource& source,
                    const InsertFXParameterMapping& soundFX, const PreservedDumpBytes& kept) {
    const SysexBytes body =
        buildSoundBody(kRackSoundLayout, source, soundFX, kept.soundCommon, kept.soundLayer);
    appendDumpMessage(destination, header, soundAddress(source), body.data(), body.size());
}

bool parseSoundDump(const std::uint8_t* body, std::size_t size, InsertFXValueSink& sink,
                    const InsertFXParameterMapping& soundFX, ObjectLinkFlags& soundLinks,
                    PreservedDumpBytes& kept) {
    return applySoundBody(kRackSoundLayout, body, size, soundFX, sink, soundLinks, kept.soundCommon,
                          kept.soundLayer);
}

std::optional<SoundDumpSummary> readSoundSummary(const std::uint8_t* body, std::size_t size) {
    // Calls the overload that takes a layout, not itself.
    return readSoundSummary(kRackSoundLayout, body, size);
}

bool buildSoundLinksMessage(SysexBytes& destination, const DumpValueSource& source,
                            const ObjectLinkFlags& soundLinks) {
    return appendLinkContainer(destination, kSoundLinkLayout, soundAddress(source), soundLinks);
}

bool readSoundLinks(std::string_view text, ObjectLinkFlags& soundLinks) {
    return readLinkText(text, kSoundLinkLayout, soundLinks);
}

}  // namespace tobrace
