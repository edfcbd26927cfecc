/*
 * Action callbacks append one string per call to events, so a test can compare a whole run, order
 * included, with a single vector comparison. Queries and the slot parsers leave no event; they
 * answer from public fields that a test sets before feeding bytes, or from the body itself. A bank
 * transfer goes both ways: activeBankTransfer hands out a copy, and completeBankTransferSlot takes
 * that copy back, checks its serial and moves the stored position on.
 */
#pragma once
// A receiver target that writes down every call the SysEx receiver makes, one text per call, and
// stands in for the product where the receiver asks it something: the handshake switch, the
// "Sync Editor Dumps" switch, the bank store, a bank transfer (whose positions it advances as the
// sender's engine would), and parsers in slot mode that know three made-up bodies:
//   "SND:" name  a sound (2 layers, category 5)
//   "KIT:" name  a drum kit (category 38, with insert effect)
//   "PRF:" name  a performance

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/SysexReceiver.h"

namespace testsupport {

// Two upper-case digits per byte with single spaces between, so {0x0F, 0xA0} gives "0F A0"; a size
// of 0 gives an empty text.
inline std::string hexBytes(const std::uint8_t* bytes, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (i) text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// A bank transfer at the given positions.
inline SysexBankTransfer transferAt(Bank* bank, const BankUpdateRequest* request,
                                    std::size_t soundPosition, std::size_t performancePosition) {
    // bank and request stay the caller's objects and must outlive the transfer. Positions index
    // the request's slot lists and are not slot numbers: position 1 in {3, 7} means slot 7.
    SysexBankTransfer transfer;
    transfer.bank = bank;
    transfer.request = request;
    transfer.soundPosition = soundPosition;
    transfer.performancePosition = performancePosition;
    return transfer;
}

class RecordingSysexTarget : public SysexReceiverTarget {
public:
    void applySystemDump(const std::uint8_t* body, std::size_t size) override {
        add("system " + hexBytes(body, size));
    }
    void applyObjectDump(int kind, const std::uint8_t* body, std::size_t size, int x,
                         int y) override {
        add("object " + std::to_string(kind) + " " + std::to_string(x) + " " + std::to_string(y) +
            " " + hexBytes(body, size));
    }
    void applyLinks(int kind, std::string_view text) override {
        add("links " + std::to_string(kind) + " " + std::string(text));
    }
    void applyReceivedParameter(std::uint32_t address, std::uint32_t value, int width,
                                int kind) override {
        add("parameter " + std::to_string(address) + " " + std::to_string(value) + " " +
            std::to_string(width) + " " + std::to_string(kind));
    }
    void openDumpUndoStep() override { add("undo open"); }
    void closeDumpUndoStep() override { add("undo close"); }
    void clearUndoHistory() override { add("undo clear"); }
    void setEchoToDevice(bool on) override { add(on ? "echo on" : "echo off"); }
    void setApplyingDump(bool on) override { add(on ? "applying on" : "applying off"); }
    void requestDumpReceivedRefresh() override { add("refresh"); }

    std::optional<SoundDumpSummary> readSoundSlot(const std::uint8_t* body,
                                                  std::size_t size) override {
        // The tag test must come first, because nameOf skips four bytes without looking at them.
        // nullopt is a refusal, after which the receiver may still offer the body to the drum kit
        // parser.
        if (!tagged(body, size, "SND:")) return std::nullopt;
        return SoundDumpSummary{nameOf(body, size), 2, 5, false, false};
    }
    std::optional<SoundDumpSummary> readDrumKitSlot(const std::uint8_t* body,
                                                    std::size_t size) override {
        if (!tagged(body, size, "KIT:")) return std::nullopt;
        return SoundDumpSummary{nameOf(body, size), 0, 38, true, true};
    }
    std::optional<std::string> readPerformanceSlot(const std::uint8_t* body,
                                                   std::size_t size) override {
        if (!tagged(body, size, "PRF:")) return std::nullopt;
        return nameOf(body, size);
    }

    bool useHandshake() override { return handshake; }
    void releaseSender(bool wake) override { add(wake ? "release wake" : "release"); }
    void requestRejected() override { add("request rejected"); }
    bool activeBankTransfer(SysexBankTransfer& t) override {
        // Without a transfer t stays untouched, so the caller may read it only after true.
        if (!transfer) return false;
        t = *transfer;
        return true;
    }
    bool completeBankTransferSlot(const SysexBankTransfer& seen, bool soundPosition,
                                  const std::function<void(Bank&)>& change) override {
        // Recorded before the check, so a refused call shows up in events too.
        add(soundPosition ? "advance sound" : "advance performance");
        // A copy whose serial no longer matches belongs to another transfer, so neither bank nor
        // position may change.
        if (!transfer || transfer->serial != seen.serial) return false;
        // change sees the bank before the position moves; an empty function advances the position
        // and leaves the bank alone.
        if (change && transfer->bank) change(*transfer->bank);
        if (soundPosition)
            ++transfer->soundPosition;
        else
            ++transfer->performancePosition;
        return true;
    }

    bool syncEditorDumps() override { return sync; }
    Banks* deviceBanks() override { return banks; }
    void deviceBanksChanged() override { add("banks changed"); }

    void alert(const char* text) override { add(std::string("alert ") + text); }

    std::vector<std::string> events;
    bool handshake = false;
    bool sync = false;
    // Not owned; the test keeps the store alive as long as this target and its copies are in use.
    Banks* banks = nullptr;
    // Empty means that no transfer runs. Copies of the target get their own positions but share
    // the bank and the request behind the pointers.
    std::optional<SysexBankTransfer> transfer;

private:
    void add(std::string event) { events.push_back(std::move(event)); }
    static bool tagged(const std::uint8_t* body, std::size_t size, std::string_view tag) {
        // The size is compared first so that a body shorter than the tag is not read.
        return size >= tag.size() &&
               std::string_view(reinterpret_cast<const char*>(body), tag.size()) == tag;
    }
    static std::string nameOf(const std::uint8_t* body, std::size_t size) {
        std::string name;
        // Starts behind the four tag bytes and ends at a zero or at the end of the body: "SND:Pad"
        // gives "Pad", a bare "SND:" gives an empty name.
        for (std::size_t i = 4; i < size && body[i] != 0; ++i) name += static_cast<char>(body[i]);
        return name;
    }
};

}  // namespace testsupport
