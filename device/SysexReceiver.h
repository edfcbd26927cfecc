#pragma once
// The receiving side of the synthesizer family's SysEx protocol, shared by both products: a
// byte-wise state machine that frames device messages and the editor's own link containers,
// checks dump bodies against their checksum, turns ACK, NAK, status and error replies into
// signals for the sender, stores dumps into bank slots (an explicit target bank, a running bank
// request, or the device's bank list when editor dumps are kept in sync) and hands everything
// else to the product's model through a SysexReceiverTarget.
//
// The state lives in the receiver object, so a message may arrive in any number of pieces:
// feeding a stream byte by byte gives the same result as feeding it whole. A receiver belongs to
// one stream (one thread at a time); the product makes one per stream or per call.
//
// Hardening that the wire format does not give for free:
// - A length word is never trusted: a body longer than the largest record the product can hold
//   is refused before anything is stored for it.
// - Between F0 and F7 every byte is 7-bit. A byte of 80 hex or more ends the message as corrupt
//   (F7 ends it normally; F0 starts the next message at once).
// - The value of a parameter message is read from its one value word only, whatever width the
//   message claims.
// - After an ACK or NAK only more of them may follow before F7: another type byte there ends the
//   message instead of starting one that has no header of its own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "device/Banks.h"
#include "device/SoundDump.h"
#include "device/SysexBankTransfer.h"
#include "device/SysexCodec.h"

// What differs between the products' receivers.
struct SysexReceiverProduct {
    std::uint8_t dumpKinds;        // bit k: dumps of kind k (1-3) are read; the System always is
    std::uint8_t containerKinds;   // bit k: link containers of kind k (1, 2) are read
    std::size_t maxDumpBody;       // bytes of the largest dump body of any kind
    std::size_t maxContainerText;  // bytes of the largest link text, its terminating zero included
    // A bad checksum on the reply a bank request waits for skips that slot (the request goes on
    // with the next one) instead of leaving the request to its time-out.
    bool checksumErrorSkipsRequestSlot;
    // The banks whose dumps "Sync Editor Dumps" copies into the device's bank list when they
    // arrive unasked (the device's user banks, by bank number).
    bool (*isUserBank)(int number);
};

// The kind of a message whose kind byte has not been read, and the answer of a reader that took
// no object at all.
inline constexpr int kSysexNoKind = -1;

constexpr std::uint8_t sysexKindBit(int kind) {
    return static_cast<std::uint8_t>(1u << kind);
}

// Alert texts of the receiver (shown with the product's name as caption).
inline constexpr const char* kSysexChecksumAlert = "Error receiving sysex data, invalid checksum.";
inline constexpr const char* kSysexRejectedAlert = "Error: hardware rejected SysEx message.";

// How one stream is read.
struct SysexReceiveOptions {
    // -1 reads every kind; 0-3 reads only dumps and containers of that kind (the System form
    // always passes) and, for 1 and 2, also parameter messages, applied to that insert effect
    // (1 sound, 2 performance or drum kit).
    int kindFilter = -1;
    // Dumps go into this bank's slots instead of into the model (the caller keeps the bank's
    // slots to itself while the receiver runs).
    Bank* targetBank = nullptr;
    // -1, or the program (masked to 7 bits) that replaces the X address byte of every message.
    int programOverride = -1;
};

// The product's side of the receiver. Calls come on the receiving thread.
class SysexReceiverTarget {
public:
    virtual ~SysexReceiverTarget() = default;

    // ---- The model (dispatchReceivedDump below says in which order these are called) ----
    // A System body (kind 0).
    virtual void applySystemDump(const std::uint8_t* body, std::size_t size) = 0;
    // A Sound (1), Performance (2) or Drum Kit (3) body from address X, Y: the kind's parser,
    // then the model's record of where the object came from.
    virtual void applyObjectDump(int kind, const std::uint8_t* body, std::size_t size, int x,
                                 int y) = 0;
    // The text of a link container of kind 1 or 2 (up to its terminating zero).
    virtual void applyLinks(int kind, std::string_view text) = 0;
    // A parameter message of an insert-effect file: the field's byte address in the record, the
    // value (the first `width` bytes of the value word, 1-4, big-endian) and the kind filter the
    // stream is read with (1 or 2), which names the insert effect it is applied to.
    virtual void applyReceivedParameter(std::uint32_t address, std::uint32_t value, int width,
                                        int kind) = 0;

    // A received System dump is one undo step: openDumpUndoStep opens an undo group and pushes
    // UndoEntry::kDumpOpen; closeDumpUndoStep drops that marker again when nothing followed it,
    // else pushes kDumpClose, and closes the group.
    virtual void openDumpUndoStep() = 0;
    virtual void closeDumpUndoStep() = 0;
    // Other dumps replace the object being edited: the undo history is emptied first.
    virtual void clearUndoHistory() = 0;
    // Whether edits go out to the device (off while a dump is applied, so nothing is echoed).
    virtual void setEchoToDevice(bool on) = 0;
    // Set while a Sound, Performance or Drum Kit is applied (its values record no undo entries).
    virtual void setApplyingDump(bool on) = 0;
    // Asks the editor to show every value again (a dump was applied).
    virtual void requestDumpReceivedRefresh() = 0;

    // ---- Bank slots: the parsers in slot mode (nothing when the body fails their checks) ----
    virtual std::optional<SoundDumpSummary> readSoundSlot(const std::uint8_t* body,
                                                          std::size_t size) = 0;
    virtual std::optional<SoundDumpSummary> readDrumKitSlot(const std::uint8_t* body,
                                                            std::size_t size) = 0;
    virtual std::optional<std::string> readPerformanceSlot(const std::uint8_t* body,
                                                           std::size_t size) = 0;

    // ---- The sender ----
    virtual bool useHandshake() = 0;
    // The device answered what the sender waits for: clear the handshake-wait flag (1 -> 0) and
    // signal the sender. With `wake` the wake flag is raised (0 -> 1) first, so the sender makes
    // another pass (NAK: the message goes out again; a completion status: the next bank item).
    virtual void releaseSender(bool wake) = 0;
    // The device refused the last message (NAK): it is to go out again (called before
    // releaseSender).
    virtual void deviceRefused() {}
    // The device rejected a message (error report 01, or 43 outside a bank transfer): an
    // outstanding dump request has its answer and ends now, without a time-out of its own.
    virtual void requestRejected() {}
    // The sender's active bank transfer, when one holds a request and a bank.
    virtual bool activeBankTransfer(SysexBankTransfer& transfer) = 0;
    // The reply to the position `seen` names arrived (or the device reported the object
    // missing). When the transfer is still that one at that position: `change` (when given) runs
    // on its bank while the transfer holds the bank list, the position advances (the sound
    // position, else the performance position), the request time is cleared and the wake flag
    // raised. False, with nothing changed, when the transfer has ended or moved on.
    virtual bool completeBankTransferSlot(const SysexBankTransfer& seen, bool soundPosition,
                                          const std::function<void(Bank&)>& change) = 0;

    // ---- The device's bank list ----
    // "Sync Editor Dumps": dumps of user banks that arrive unasked are also kept in the bank list.
    virtual bool syncEditorDumps() = 0;
    // The product's bank store; null when the model keeps no banks (a scratch model).
    virtual Banks* deviceBanks() = 0;
    // A slot of the bank list changed: the editor's bank-list refresh request and the model's
    // banks-changed flag (which tells the other instances of the device id).
    virtual void deviceBanksChanged() = 0;

    // ---- The user ----
    virtual void alert(const char* text) = 0;
};

// Applies one checked body to the model in the order the undo history and the echo switch need:
// - link container (type 100): applyLinks for kind 1 and 2;
// - dumps (types 2, 65, 67) of kind 0: the System as one undo step, echo off while it is applied;
// - dumps of other kinds: undo history cleared, echo off and the applying flag set while the
//   object is applied, the editor's refresh requested, echo on and the flag cleared;
// - anything else: nothing.
void dispatchReceivedDump(SysexReceiverTarget& target, const std::uint8_t* body, std::size_t size,
                          int type, int kind, int y, int x);

class SysexReceiver {
public:
    SysexReceiver(const SysexReceiverProduct& product, SysexReceiverTarget& target,
                  SysexReceiveOptions options = {});

    // Runs the bytes through the state machine; a message still open at the end continues with
    // the next call. True when a device message reached its type byte during this call.
    bool receive(const std::uint8_t* bytes, std::size_t count);

    // Drops a message in progress.
    void reset();
    // No message is in progress.
    bool idle() const { return state_ == State::Idle; }

private:
    enum class State : std::uint8_t {
        Idle,           // waiting for F0
        Start,          // after F0: 0F, or the first half of the container tag
        Header,         // 09, model byte, device id
        Type,           // the message type (ACK and NAK are handled here)
        Kind,           // the kind byte, by message type
        SystemAddress,  // the two zero address bytes of a System dump
        Address,        // X (program), Y (bank)
        Length,         // the length word
        Body,           // packed body words, then the checksum's low byte
        Checksum,       // the checksum's high byte
        TagRest,        // the second half of the container tag
        ContainerType,  // 64 hex after the tag
        ParamTarget,    // the three target bytes after X and Y
        ParamAddress,   // the address word
        ParamValue,     // the value word
        NameRecord,     // a name-list record word
        NameText,       // the characters of a name-list record
        Status,         // the two bytes of a status reply
    };

    void step(std::uint8_t byte);
    void startMessage();
    void endMessage();
    void enter(State state);
    // Adds one byte to the packed word being collected; true when its five bytes are in.
    bool collectWord(std::uint8_t byte);
    // Adds one byte of a four-character half of the container tag; after the fourth goes on to
    // `next` when the half matches, else drops the message.
    void collectTagHalf(std::uint8_t byte, std::string_view half, State next);

    void onType(std::uint8_t byte);
    void onKind(std::uint8_t byte);
    void onAddress(std::uint8_t byte);
    void onLength();
    void onErrorReply(std::uint8_t code);
    void onStatus();
    void finishDump(bool checksumOk);

    // The reply a receiving bank request waits for (state 6); sets matched_ and matchedSlot_.
    void matchPendingRequest();
    void skipMissingRequestSlot(const SysexBankTransfer& transfer);
    bool shouldSyncIntoDeviceBanks() const;
    void syncIntoDeviceBanks();
    bool storeIntoSlot(Bank& bank, int slot);

    const SysexReceiverProduct& product_;
    SysexReceiverTarget& target_;
    const SysexReceiveOptions options_;

    // The message being read; reset at each F0 and after each message.
    State state_ = State::Idle;
    int counter_ = 0;         // bytes taken in the current state
    std::uint32_t word_ = 0;  // packed word or tag bytes being collected
    int type_ = 0;
    int kind_ = kSysexNoKind;
    int x_ = -1;
    int y_ = -1;
    int deviceId_ = 0;
    std::uint32_t length_ = 0;  // body bytes, name-list records or parameter width
    std::uint32_t address_ = 0;
    unsigned sum_ = 0;
    std::uint8_t checksumLow_ = 0;
    std::uint32_t records_ = 0;
    bool seenType_ = false;  // this call saw a device message's type byte
    SysexBytes body_;
    // The message's bytes from its F0, kept for dumps and containers, which may go into a slot.
    SysexBytes raw_;
    bool keepRaw_ = false;
    bool replied_ = false;  // the message is an ACK or NAK: only more of them may follow
    // Set (its bank not null) when the message is the reply a receiving bank request waits for.
    SysexBankTransfer matched_;
    int matchedSlot_ = -1;
    bool matchedSound_ = false;
};
