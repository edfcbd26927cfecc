// What the rack model sends to the synthesizer: single messages built for the model (the
// insert-effect fields through the algorithm tables), the model's dumps and link containers,
// and the single exit every message leaves through.

#include <climits>
#include <mutex>

#include "rack/Plug.h"
#include "rack/RackDrumKitDump.h"
#include "rack/RackInsertFXMessages.h"
#include "rack/RackPerformanceDump.h"
#include "rack/RackSoundDump.h"
#include "rack/RackSysex.h"

namespace tobrace {

SysexHeader Plug::sysexHeader() const {
    return {0, static_cast<std::uint8_t>(deviceId.load() & 0x7F)};
}

bool Plug::buildMessage(SysexBytes& destination, int type, int kind, int bank, int program,
                        std::int32_t id) {
    const SysexHeader header = sysexHeader();
    // The algorithm, the modulation destination with its range and the algorithm parameters
    // are stored by the selected algorithm's tables; everything else by the record maps.
    if (type == kSysexParameter) {
        const InsertFXBlockMapping& mapping =
            id >= kSFXModSource ? soundFXMapping : performanceFXMapping;
        if (appendInsertFXFieldMessage(destination, header, kind, bank, program, id, *this,
                                       mapping))
            return true;
    }
    return tobrace::buildMessage(destination, header, type, kind, bank, program, id, *this);
}

bool Plug::sendMessage(int flag, int type, int kind, int bank, int program, std::int32_t id) {
    SysexBytes message;
    if (!buildMessage(message, type, kind, bank, program, id)) return false;
    return sendSysex(message, flag);
}

// ---- Dumps and link containers -----------------------------------------------------------------

void Plug::buildPerformanceDump(SysexBytes& out) {
    tobrace::buildPerformanceDump(out, sysexHeader(), *this, performanceFXMapping, preservedBytes);
}

void Plug::buildSoundDump(SysexBytes& out) {
    tobrace::buildSoundDump(out, sysexHeader(), *this, soundFXMapping, preservedBytes);
}

void Plug::buildDrumKitDump(SysexBytes& out) {
    // A drum kit plays through the performance's insert effect.
    tobrace::buildDrumKitDump(out, sysexHeader(), *this, performanceFXMapping);
}

void Plug::buildPerformanceLinksMessage(SysexBytes& out) {
    tobrace::buildPerformanceLinksMessage(out, *this, partLinkFlags);
}

void Plug::buildSoundLinksMessage(SysexBytes& out) {
    tobrace::buildSoundLinksMessage(out, *this, layerLinks());
}

void Plug::buildPerformanceInsertFXMessages(SysexBytes& out) {
    tobrace::buildPerformanceInsertFXMessages(out, sysexHeader(), *this, performanceFXMapping);
}

void Plug::buildSoundInsertFXMessages(SysexBytes& out) {
    tobrace::buildSoundInsertFXMessages(out, sysexHeader(), *this, soundFXMapping);
}

bool Plug::sendPerformanceDump() {
    return sendBuiltMessage([this](SysexBytes& out) { buildPerformanceDump(out); });
}

bool Plug::sendSoundDump() {
    return sendBuiltMessage([this](SysexBytes& out) { buildSoundDump(out); });
}

bool Plug::sendDrumKitDump() {
    return sendBuiltMessage([this](SysexBytes& out) { buildDrumKitDump(out); });
}

}  // namespace tobrace
