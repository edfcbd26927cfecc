// The rack's received dumps and link texts, applied to the model inside the received-data scope.

#include "rack/Plug.h"
#include "rack/RackDrumKitDump.h"
#include "rack/RackPerformanceDump.h"
#include "rack/RackSoundDump.h"

namespace tobrace {

// ---- Applying received data --------------------------------------------------------------------

bool Plug::parseSoundDump(const std::uint8_t* body, std::size_t size) {
    // The guard must be a named local: it is built before the parser runs and destroyed after the
    // result is ready, whereas an unnamed temporary would end before the parse began.
    const ReceivedDataScope received(*this);
    return tobrace::parseSoundDump(body, size, *this, soundFXMapping, layerLinks(), preservedBytes);
}

bool Plug::parsePerformanceDump(const std::uint8_t* body, std::size_t size) {
    const ReceivedDataScope received(*this);
    return tobrace::parsePerformanceDump(body, size, *this, *this, performanceFXMapping,
                                         partLinkFlags, preservedBytes);
}

// Unlike the two parsers above, this one gets neither link flags nor preserved bytes. The offset
// passes through unchanged; applyReceivedDump gives 0.
bool Plug::parseDrumKitDump(const std::uint8_t* body, std::size_t size, std::size_t offset) {
    const ReceivedDataScope received(*this);
    return tobrace::parseDrumKitDump(body, size, offset, *this, *this, performanceFXMapping);
}

bool Plug::readSoundLinks(std::string_view text) {
    // The namespace must be spelled out, since a plain call would find this one-argument member
    // and not compile.
    return tobrace::readSoundLinks(text, layerLinks());
}

bool Plug::readPerformanceLinks(std::string_view text) {
    return tobrace::readPerformanceLinks(text, partLinkFlags);
}

}  // namespace tobrace
