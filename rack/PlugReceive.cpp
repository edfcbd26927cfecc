// The rack plug-in object's SysEx receiver: Plug::receiveSysex runs DevicePlug's receiver with the
// rack's description; the hooks here apply what it reads to the rack's model through the rack's
// dump parsers.

#include <cstring>

#include "core/ValueCurve.h"
#include "device/DeviceEditor.h"
#include "device/InsertFX.h"
#include "device/SysexReceiver.h"
#include "rack/Plug.h"
#include "rack/RackBanks.h"
#include "rack/RackDrumKitDump.h"
#include "rack/RackPerformanceDump.h"
#include "rack/RackSoundDump.h"
#include "rack/RackSysex.h"
#include "rack/RackSysexReceiver.h"

namespace tobrace {

// ---- The receiver's hooks ----------------------------------------------------------------------

bool Plug::applyReceivedSystemDump(const std::uint8_t* body, std::size_t size) {
    // No ReceivedDataScope is opened here, unlike in the sound, performance and drum kit parsers.
    return parseSystemDump(body, size, *this);
}

void Plug::applyReceivedLinks(int kind, std::string_view text) {
    // Every kind other than a sound is read as performance links, and the readers' results are
    // dropped, so the caller learns nothing of text they reject.
    if (kind == kObjectSound)
        readSoundLinks(text);
    else
        readPerformanceLinks(text);
}

void Plug::applyReceivedParameter(std::uint32_t address, std::uint32_t value, int width, int kind) {
    applyRackReceivedParameter(address, value, width, kind, *this,
                               insertFXMapping(kind == kObjectSound), *this);
}

// The three slot readers get only the bytes, not this object, and hand back a summary or name for
// the caller to use.
std::optional<SoundDumpSummary> Plug::readSoundSlot(const std::uint8_t* body, std::size_t size) {
    return readSoundSummary(body, size);
}

std::optional<SoundDumpSummary> Plug::readDrumKitSlot(const std::uint8_t* body, std::size_t size) {
    return readDrumKitSummary(body, size);
}

std::optional<std::string> Plug::readPerformanceSlot(const std::uint8_t* body, std::size_t size) {
    return readPerformanceName(body, size);
}

// ---- Receiving ---------------------------------------------------------------------------------

bool Plug::receiveSysex(const std::uint8_t* bytes, std::size_t count, int kindFilter,
                        Bank* targetBank, int programOverride) {
    // A kindFilter of -1 takes any kind, and a programOverride of -1 means none, as
    // receiveSysexIntoBank passes them.
    return runSysexReceiver(rackSysexReceiverProduct(), bytes, count, kindFilter, targetBank,
                            programOverride);
}

void Plug::dispatchReceivedDump(const std::uint8_t* body, std::size_t size, int type, int kind,
                                int y, int x) {
    dispatchReceivedBody(body, size, type, kind, y, x);
}

// Here x comes before y, while dispatchReceivedDump takes y first; both are plain ints, so the
// compiler will not catch a swap.
void Plug::applyReceivedDump(int kind, const std::uint8_t* body, std::size_t size, int x, int y) {
    const auto set = [this](std::int32_t id, int plain) {
        setParameterPlain(id, static_cast<float>(plain), false);
    };
    switch (kind) {
        case kObjectSound: {
            if (parseSoundDump(body, size)) set(kSoundDumpProg, x);
            set(kSoundDumpBank, y);
            break;
        }
        case kObjectPerformance: {
            // A dump the parser rejects leaves the performance selectors as they were.
            if (!parsePerformanceDump(body, size)) break;
            // A 127 in either position means the edit buffer; sendStoredPerformanceToEditBuffer
            // writes that value (0x7F) into both address bytes. Lower pairs go through
            // objectBankProgram to get the bank and program.
            if (x < 127 && y < 127) {
                const SysexBankProgram address = objectBankProgram(kind, x, y);
                set(kPerfDumpProg, address.program);
                set(kPerfDumpBank, address.bank);
            } else {
                set(kPerfDumpUseBankProg, 0);  // the edit buffer
            }
            break;
        }
        case kObjectDrumKit:
            if (!parseDrumKitDump(body, size, 0)) break;
            // Bank 10 with program 0 is the address runSenderSteps requests when
            // kDrumKitDumpUseBankProg is off, so the answer clears that flag again. A dump with y
            // 3 and x 5 instead selects bank 3, program 5.
            if (y == 10 || x == 0) {
                set(kDrumKitDumpUseBankProg, 0);
            } else {
                set(kDrumKitDumpProg, x);
                set(kDrumKitDumpBank, y);
            }
            break;
        default:
            break;
    }
}

const InsertFXParameterMapping& Plug::insertFXMapping(bool sound) const {
    // The casts give both branches one reference type, so the result refers to the member itself
    // and not to a temporary copy. It stays valid only as long as this object lives.
    return sound ? static_cast<const InsertFXParameterMapping&>(soundFXMapping)
                 : static_cast<const InsertFXParameterMapping&>(performanceFXMapping);
}

}  // namespace tobrace
