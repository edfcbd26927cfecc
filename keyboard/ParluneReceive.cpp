// The keyboard's SysEx receiver: Plug::receiveSysex runs DevicePlug's receiver with the keyboard's
// description; the hooks here apply what it reads through the keyboard's parsers.

#include "keyboard/ParluneReceive.h"

#include <algorithm>

#include "device/InsertFXBlockMapping.h"
#include "device/LinkSysexContainer.h"
#include "device/SysexReceiver.h"
#include "keyboard/ParluneDumpMaps.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/ParluneSysex.h"

namespace parlune {

namespace {

// The largest body: a sound of 16 layers with the insert effect of the most slots (a kit with
// its insert effect is far smaller).
std::size_t largestDumpBody() {
    std::size_t largest = 0;
    for (int algorithm = 0; algorithm < kInsertFXAlgorithmCount; ++algorithm)
        largest = std::max(largest, kSoundFixedSize + kSoundLayerSize * kSoundMaxLayers +
                                        insertFXChunkLength(algorithm));
    return largest;
}

// The keyboard's user banks.
bool isKeyboardUserBank(int number) {
    return number == 1 || number == 2;
}

// Addresses inside the device's part records carry no insert-effect field.
constexpr std::uint32_t kPartRecordsFirst = 392;
constexpr std::uint32_t kPartRecordsLast = 719;

// The kit insert-effect id whose parameter-message address is `address`, or -1.
std::int32_t messageFieldId(std::uint32_t address) {
    for (std::int32_t id = kKFXModSource; id <= kKFXInsertFXParam32; ++id) {
        const auto field = drumKitFXParamMap.field(id);
        if (field && field->offset >= 0 && static_cast<std::uint32_t>(field->offset) == address)
            return id;
    }
    return -1;
}

}  // namespace

const SysexReceiverProduct& keyboardSysexReceiverProduct() {
    static const SysexReceiverProduct product{
        .dumpKinds =
            static_cast<std::uint8_t>(sysexKindBit(kObjectSound) | sysexKindBit(kObjectDrumKit)),
        .containerKinds = sysexKindBit(kObjectSound),
        .maxDumpBody = largestDumpBody(),
        .maxContainerText = kMaxLinkContainerText,
        .checksumErrorSkipsRequestSlot = true,
        .isUserBank = isKeyboardUserBank,
    };
    return product;
}

// ---- Receiving ---------------------------------------------------------------------------------

bool Plug::receiveSysex(const std::uint8_t* bytes, std::size_t size, int kind, Bank* target,
                        int programOverride) {
    return runSysexReceiver(keyboardSysexReceiverProduct(), bytes, size, kind, target,
                            programOverride);
}

void Plug::dispatchReceivedDump(const std::uint8_t* body, std::size_t size, int type, int kind,
                                int bank, int program) {
    dispatchReceivedBody(body, size, type, kind, bank, program);
}

int Plug::importSoundBankRecord(const std::uint8_t* record, std::size_t size, int program) {
    if (record == nullptr || size == 0 || program < 0 || program > 0x7F) return kSysexNoKind;
    // The kit check only tells the two kinds apart. A record that passes neither check is
    // refused here, before the dispatch, which would otherwise empty the undo history and move
    // the sound's address even for a refused body.
    int kind = kSysexNoKind;
    if (readKeyboardDrumKitSummary(record, size))
        kind = kObjectDrumKit;
    else if (readKeyboardSoundSummary(record, size))
        kind = kObjectSound;
    else
        return kSysexNoKind;
    // Sound-bank records are the user bank's objects: bank 1, the record's program.
    dispatchReceivedDump(record, size, kSysexDumpAlt67, kind, 1, program);
    return kind;
}

// ---- The receiver's hooks ----------------------------------------------------------------------

bool Plug::applyReceivedSystemDump(const std::uint8_t* body, std::size_t size) {
    return parseSystemDump(body, size);
}

void Plug::applyReceivedDump(int kind, const std::uint8_t* body, std::size_t size, int x, int y) {
    const auto set = [this](std::int32_t id, int plain) {
        setParameterPlain(id, static_cast<float>(plain), false);
    };
    switch (kind) {
        case kObjectSound:
            if (parseSoundDump(body, size)) set(kSoundDumpProg, x);
            set(kSoundDumpBank, y);
            break;
        case kObjectDrumKit:
            if (!parseDrumKitDump(body, size)) break;
            // Program 0 and 1 of bank 10 are the edit kits, which keep their own address.
            if (y == kEditKitBank && (x == kSongEditKitTarget || x == kRhythmEditKitTarget)) {
                set(kDrumKitDumpUseBankProg, x);
            } else {
                set(kDrumKitDumpProg, x);
                set(kDrumKitDumpBank, y);
                set(kDrumKitDumpUseBankProg, kStoredKitTarget);
            }
            break;
        default:
            break;
    }
}

void Plug::applyReceivedLinks(int kind, std::string_view text) {
    if (kind == kObjectSound) parseLinksJson(text);
}

void Plug::applyReceivedParameter(std::uint32_t address, std::uint32_t value, int width, int kind) {
    if (kind != kObjectSound && kind != kObjectDrumKit) return;
    if (address >= kPartRecordsFirst && address <= kPartRecordsLast) return;
    const std::int32_t id = messageFieldId(address);
    if (id < 0) return;
    const bool sound = kind == kObjectSound;
    applyInsertFXMessageValue(id, sound ? soundInsertFXIdOf(id) : id, kKitInsertFXIds,
                              sound ? kSoundInsertFXIds : kKitInsertFXIds, value, width, *this,
                              InsertFXBlockMapping(sound ? soundIFX : performanceIFX), *this);
}

std::optional<SoundDumpSummary> Plug::readSoundSlot(const std::uint8_t* body, std::size_t size) {
    return readKeyboardSoundSummary(body, size);
}

std::optional<SoundDumpSummary> Plug::readDrumKitSlot(const std::uint8_t* body, std::size_t size) {
    return readKeyboardDrumKitSummary(body, size);
}

}  // namespace parlune
