// The rack plug-in object's SysEx receiver: Plug::receiveSysex runs the shared receiver with the
// rack's description, and Plug::ReceiverTarget is what the receiver changes: the model through
// the rack's dump parsers, the undo history and echo switch around an applied dump, the sender's
// handshake flags, the device's bank list and the alerts.

#include <cstring>

#include "core/ValueCurve.h"
#include "device/DeviceEditor.h"
#include "device/InsertFX.h"
#include "device/Plug.h"
#include "device/RackBanks.h"
#include "device/RackDrumKitDump.h"
#include "device/RackPerformanceDump.h"
#include "device/RackSoundDump.h"
#include "device/RackSysex.h"
#include "device/RackSysexReceiver.h"
#include "device/SysexReceiver.h"

namespace tobrace {

// ---- The receiver's view of the plug -----------------------------------------------------------

class Plug::ReceiverTarget final : public SysexReceiverTarget {
public:
    explicit ReceiverTarget(Plug& plug) : plug_(plug) {}

    void applySystemDump(const std::uint8_t* body, std::size_t size) override {
        if (parseSystemDump(body, size, plug_)) plug_.onDumpReceived(kObjectSystem);
    }
    void applyObjectDump(int kind, const std::uint8_t* body, std::size_t size, int x,
                         int y) override {
        plug_.applyReceivedDump(kind, body, size, x, y);
        plug_.onDumpReceived(kind);  // answers a single request of that kind
    }
    void applyLinks(int kind, std::string_view text) override {
        if (kind == kObjectSound)
            plug_.readSoundLinks(text);
        else
            plug_.readPerformanceLinks(text);
    }
    void applyReceivedParameter(std::uint32_t address, std::uint32_t value, int width,
                                int kind) override {
        applyRackReceivedParameter(address, value, width, kind, plug_,
                                   plug_.insertFXMapping(kind == kObjectSound), plug_);
    }

    void openDumpUndoStep() override { plug_.openDumpUndoStep(); }
    void closeDumpUndoStep() override { plug_.closeDumpUndoStep(); }
    void clearUndoHistory() override { plug_.clearUndoHistory(); }
    void setEchoToDevice(bool on) override { plug_.echoToDevice = on; }
    void setApplyingDump(bool on) override { plug_.applyingDump = on; }
    void requestDumpReceivedRefresh() override {
        if (plug_.plugEd) plug_.plugEd->dumpReceived.testAndSet();
    }

    std::optional<SoundDumpSummary> readSoundSlot(const std::uint8_t* body,
                                                  std::size_t size) override {
        return readSoundSummary(body, size);
    }
    std::optional<SoundDumpSummary> readDrumKitSlot(const std::uint8_t* body,
                                                    std::size_t size) override {
        return readDrumKitSummary(body, size);
    }
    std::optional<std::string> readPerformanceSlot(const std::uint8_t* body,
                                                   std::size_t size) override {
        return readPerformanceName(body, size);
    }

    bool useHandshake() override { return plug_.isUseHandshake(); }
    // ACK (and the device's error reports) releases a handshake wait; NAK and a bank item's
    // completion reply also make the sender go on (resend, or the next item).
    void releaseSender(bool wake) override {
        if (wake) {
            plug_.onHandshakeNak();
        } else {
            plug_.onHandshakeAck();
        }
    }
    // Replies to a bank transfer's requests are stored into the bank list the transfer holds.
    bool activeBankTransfer(SysexBankTransfer& transfer) override {
        return plug_.sender.bankTransferSnapshot(transfer);
    }
    bool completeBankTransferSlot(const SysexBankTransfer& seen, bool soundPosition,
                                  const std::function<void(Bank&)>& change) override {
        return plug_.sender.completeBankSlot(seen, soundPosition, change);
    }

    bool syncEditorDumps() override { return plug_.isSyncEditorDumps(); }
    Banks* deviceBanks() override {
        return plug_.isScratchModel() ? nullptr : &Banks::instance(*plug_.modelProduct().banks);
    }
    void deviceBanksChanged() override { plug_.senderBankListsChanged(); }

    void alert(const char* text) override { plug_.senderAlert(text); }

private:
    Plug& plug_;
};

// ---- Receiving ---------------------------------------------------------------------------------

bool Plug::receiveSysex(const std::uint8_t* bytes, std::size_t count, int kindFilter,
                        Bank* targetBank, int programOverride) {
    if (bytes == nullptr || count == 0) return false;
    // One receiver per call: calls come from several threads (device input, file imports, the
    // bank store), and each brings its messages whole.
    ReceiverTarget target(*this);
    SysexReceiver receiver(rackSysexReceiverProduct(), target,
                           {kindFilter, targetBank, programOverride});
    return receiver.receive(bytes, count);
}

void Plug::dispatchReceivedDump(const std::uint8_t* body, std::size_t size, int type, int kind,
                                int y, int x) {
    if (body == nullptr || size == 0) return;
    ReceiverTarget target(*this);
    ::dispatchReceivedDump(target, body, size, type, kind, y, x);
}

int Plug::importSoundBankRecord(const std::uint8_t* record, std::size_t size, int program) {
    if (record == nullptr || size == 0 || program < 0 || program > 0x7F) return kSysexNoKind;
    // The drum kit check only tells the two kinds apart; the summary it fills is thrown away.
    // A record that passes neither check is refused here, before the dispatch, which would
    // otherwise empty the undo history and move the sound's address even for a refused body.
    int kind = kSysexNoKind;
    if (readDrumKitSummary(record, size))
        kind = kObjectDrumKit;
    else if (readSoundSummary(record, size))
        kind = kObjectSound;
    else
        return kSysexNoKind;
    // Sound-bank records are the user bank's objects: bank 1, the record's program.
    dispatchReceivedDump(record, size, kSysexDumpAlt67, kind, 1, program);
    return kind;
}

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
            if (!parsePerformanceDump(body, size)) break;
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
    return sound ? static_cast<const InsertFXParameterMapping&>(soundFXMapping)
                 : static_cast<const InsertFXParameterMapping&>(performanceFXMapping);
}

}  // namespace tobrace
