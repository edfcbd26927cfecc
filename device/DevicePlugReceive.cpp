// The SysEx receiver's view of a product's plug-in object: everything the shared receiver
// changes that is the same for every product (the undo history and echo switch around an
// applied dump, the editor's refresh, the sender's handshake and bank transfer, the device's
// bank list, the alerts); the model itself through the product's hooks.

#include "device/DeviceEditor.h"
#include "device/DevicePlug.h"
#include "device/SysexReceiver.h"
#include "device/SysexSender.h"

class DevicePlug::ReceiverTarget final : public SysexReceiverTarget {
public:
    explicit ReceiverTarget(DevicePlug& plug) : plug_(plug) {}

    void applySystemDump(const std::uint8_t* body, std::size_t size) override {
        if (plug_.applyReceivedSystemDump(body, size)) dumpReceived(kObjectSystem);
    }
    void applyObjectDump(int kind, const std::uint8_t* body, std::size_t size, int x,
                         int y) override {
        plug_.applyReceivedDump(kind, body, size, x, y);
        dumpReceived(kind);  // answers a single request of that kind
    }
    void applyLinks(int kind, std::string_view text) override {
        plug_.applyReceivedLinks(kind, text);
    }
    void applyReceivedParameter(std::uint32_t address, std::uint32_t value, int width,
                                int kind) override {
        plug_.applyReceivedParameter(address, value, width, kind);
    }

    void openDumpUndoStep() override { plug_.openDumpUndoStep(); }
    void closeDumpUndoStep() override { plug_.closeDumpUndoStep(); }
    void clearUndoHistory() override { plug_.clearUndoHistory(); }
    void setEchoToDevice(bool on) override { plug_.echoToDevice = on; }
    void setApplyingDump(bool on) override { plug_.applyingDump = on; }
    void requestDumpReceivedRefresh() override { plug_.showReceivedDump(); }

    std::optional<SoundDumpSummary> readSoundSlot(const std::uint8_t* body,
                                                  std::size_t size) override {
        return plug_.readSoundSlot(body, size);
    }
    std::optional<SoundDumpSummary> readDrumKitSlot(const std::uint8_t* body,
                                                    std::size_t size) override {
        return plug_.readDrumKitSlot(body, size);
    }
    std::optional<std::string> readPerformanceSlot(const std::uint8_t* body,
                                                   std::size_t size) override {
        return plug_.readPerformanceSlot(body, size);
    }

    bool useHandshake() override { return plug_.isUseHandshake(); }
    // ACK (and the device's error reports) releases a handshake wait; NAK and a bank item's
    // completion reply also make the sender go on (resend, or the next item).
    void deviceRefused() override { plug_.noteMessageRefused(); }
    void requestRejected() override {
        if (plug_.wakeTarget) plug_.wakeTarget->onRequestRejected();
    }
    void releaseSender(bool wake) override {
        SysexSender* sender = plug_.wakeTarget;
        if (!sender) return;
        if (wake)
            sender->onNak();
        else
            sender->onAck();
    }
    // Replies to a bank transfer's requests are stored into the bank list the transfer holds.
    bool activeBankTransfer(SysexBankTransfer& transfer) override {
        return plug_.wakeTarget && plug_.wakeTarget->bankTransferSnapshot(transfer);
    }
    bool completeBankTransferSlot(const SysexBankTransfer& seen, bool soundPosition,
                                  const std::function<void(Bank&)>& change) override {
        return plug_.wakeTarget && plug_.wakeTarget->completeBankSlot(seen, soundPosition, change);
    }

    bool syncEditorDumps() override { return plug_.isSyncEditorDumps(); }
    Banks* deviceBanks() override {
        return plug_.scratch ? nullptr : &Banks::instance(*plug_.modelProduct().banks);
    }
    void deviceBanksChanged() override { plug_.senderBankListsChanged(); }

    void alert(const char* text) override { plug_.senderAlert(text); }

private:
    void dumpReceived(int kind) {
        if (plug_.wakeTarget) plug_.wakeTarget->onDumpReceived(kind);
    }

    DevicePlug& plug_;
};

bool DevicePlug::runSysexReceiver(const SysexReceiverProduct& product, const std::uint8_t* bytes,
                                  std::size_t count, int kindFilter, Bank* targetBank,
                                  int programOverride) {
    if (bytes == nullptr || count == 0) return false;
    // One receiver per call: calls come from several threads (device input, file imports, the
    // bank store), and each brings its messages whole.
    ReceiverTarget target(*this);
    SysexReceiver receiver(product, target, {kindFilter, targetBank, programOverride});
    return receiver.receive(bytes, count);
}

void DevicePlug::dispatchReceivedBody(const std::uint8_t* body, std::size_t size, int type,
                                      int kind, int bank, int program) {
    if (body == nullptr || size == 0) return;
    ReceiverTarget target(*this);
    ::dispatchReceivedDump(target, body, size, type, kind, bank, program);
}

int DevicePlug::importSoundBankRecord(const std::uint8_t* record, std::size_t size, int program) {
    if (record == nullptr || size == 0 || program < 0 || program > 0x7F) return kSysexNoKind;
    // The slot readers only tell the two kinds apart; what they read is thrown away. A record
    // that passes neither check is refused here, before the dispatch, which would otherwise
    // empty the undo history and move the sound's address even for a refused body.
    int kind = kSysexNoKind;
    if (readDrumKitSlot(record, size))
        kind = kObjectDrumKit;
    else if (readSoundSlot(record, size))
        kind = kObjectSound;
    else
        return kSysexNoKind;
    // Sound-bank records are the user bank's objects: bank 1, the record's program.
    dispatchReceivedBody(record, size, kSysexDumpAlt67, kind, 1, program);
    return kind;
}

bool DevicePlug::applyReceivedSystemDump(const std::uint8_t*, std::size_t) {
    return false;
}
void DevicePlug::applyReceivedDump(int, const std::uint8_t*, std::size_t, int, int) {}
void DevicePlug::applyReceivedLinks(int, std::string_view) {}
void DevicePlug::applyReceivedParameter(std::uint32_t, std::uint32_t, int, int) {}
std::optional<SoundDumpSummary> DevicePlug::readSoundSlot(const std::uint8_t*, std::size_t) {
    return std::nullopt;
}
std::optional<SoundDumpSummary> DevicePlug::readDrumKitSlot(const std::uint8_t*, std::size_t) {
    return std::nullopt;
}
std::optional<std::string> DevicePlug::readPerformanceSlot(const std::uint8_t*, std::size_t) {
    return std::nullopt;
}
