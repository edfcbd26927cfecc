#pragma once
// The device side of the synthesizer family's SysEx protocol, without any MIDI transport: it
// takes whole messages (F0 ... F7) and gives back the messages the device answers with. The
// model byte picks the model (SynthModels.h): which kinds of object it keeps, what their records
// look like, where parameter fields land and what a fresh device holds.
//
// Memory: one raw record body per object address (the System, sounds, performances and drum
// kits, as the model has them), stored exactly as a dump brought it, and a memory of every
// parameter message received, keyed by its six target bytes and field address. A parameter
// message whose target names a section of a stored record is also written into that record's
// bytes.
//
// Answers (with the switches at their defaults):
//   dump request (type 3, or 1)  -> a dump (type 2) of the same kind and address, or
//                                   7F 43 when nothing is stored there; 7F 01 for a kind the
//                                   model does not have
//   dump (type 2)                -> stored; ACK (42). Bad checksum: NAK (45). A body whose
//                                   record header does not fit its kind: 7F 01 (rejected)
//   parameter message (type 5)   -> kept; ACK
//   command (type 7), number 1   -> empties the named sound or drum kit slot; ACK
//   anything else with this device's header: 7F 01. Messages for another device id or model,
//   and anything that is not this family's SysEx, are ignored without an answer.
// With status replies on, a stored sound and an emptied sound slot are acknowledged with the
// status message 47 01 X Y 01 00 instead of ACK.
//
// Every public operation is safe from any thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "device/SysexCodec.h"
#include "tools/synthsim/SynthModels.h"

namespace synthsim {

// How the device answers, whatever the message.
enum class ReplyMode {
    Answer,  // handle and answer as described above
    Nak,     // change nothing; answer every message with NAK
    Reject,  // change nothing; answer every message with 7F 01
    Silent,  // handle, but answer nothing at all
};

// What became of one message.
enum class Outcome {
    Ignored,      // not addressed to this device; no answer in any mode
    Answered,     // a request answered with its dump
    Missing,      // a request for an empty slot (7F 43)
    Stored,       // a dump stored
    Parameter,    // a parameter message kept
    Erased,       // a command that emptied a slot
    BadChecksum,  // a dump whose checksum is wrong (NAK)
    Rejected,     // malformed or unknown (7F 01)
    Refused,      // not handled because the reply mode is Nak or Reject
};
std::string_view outcomeName(Outcome outcome);

// Reply codes: the type byte after the header, and the byte after 7F in an error reply.
constexpr std::uint8_t kReplyAck = kSysexAck;        // 42
constexpr std::uint8_t kReplyNak = kSysexNak;        // 45
constexpr std::uint8_t kReplyStatus = kSysexStatus;  // 47
constexpr std::uint8_t kReplyError = kSysexError;    // 7F
constexpr std::uint8_t kErrorRejected = 0x01;
constexpr std::uint8_t kErrorMissing = 0x43;

// The command number that empties a slot.
constexpr int kCommandEmptySlot = 1;

// A parameter message as it arrived: the field's width in bytes (1, 2, 4 or 16) and its bytes,
// big-endian as they sit in a record.
struct ParameterValue {
    int width = 0;
    SysexBytes bytes;
    bool inRecord = false;  // also written into a stored record
    bool operator==(const ParameterValue&) const = default;
};

class SynthDevice {
public:
    // The model byte in every message, which also picks the model: 1 and 2 a keyboard, any
    // other the rack.
    explicit SynthDevice(std::uint8_t deviceId = 0, std::uint8_t model = 0);

    const DeviceModel& model() const { return model_; }

    // Handles one whole message, data[0] = F0 and data[size - 1] = F7, and appends the answers
    // (whole messages) to `replies`.
    Outcome handle(const std::uint8_t* data, std::size_t size, std::vector<SysexBytes>& replies);

    // Behaviour; each takes effect from the next message on.
    void setAck(bool on);
    void setReplyMode(ReplyMode mode);
    ReplyMode replyMode() const;
    void setStatusReplies(bool on);

    // Memory.
    std::optional<SysexBytes> object(SysexAddress address) const;
    void storeObject(SysexAddress address, SysexBytes body);
    void eraseObject(SysexAddress address);
    std::optional<ParameterValue> parameter(const SysexTarget& target, std::uint32_t address) const;
    std::size_t parameterCount() const;

    // Messages this device sends.
    void appendAck(SysexBytes& out) const;
    void appendNak(SysexBytes& out) const;
    void appendError(SysexBytes& out, std::uint8_t code) const;
    void appendStatus(SysexBytes& out, SysexAddress address, int value) const;

private:
    using ObjectKey = std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>;
    using ParameterKey = std::tuple<SysexTarget, std::uint32_t>;
    static ObjectKey keyOf(SysexAddress address) { return {address.kind, address.x, address.y}; }

    Outcome handleRequest(const std::uint8_t* data, std::size_t size,
                          std::vector<SysexBytes>& replies);
    Outcome handleDump(const std::uint8_t* data, std::size_t size,
                       std::vector<SysexBytes>& replies);
    Outcome handleParameter(const std::uint8_t* data, std::size_t size,
                            std::vector<SysexBytes>& replies);
    Outcome handleCommand(const std::uint8_t* data, std::size_t size,
                          std::vector<SysexBytes>& replies);
    Outcome reject(std::vector<SysexBytes>& replies);
    void acknowledge(SysexAddress written, std::vector<SysexBytes>& replies);
    bool writeIntoRecord(const SysexTarget& target, std::uint32_t address, const SysexBytes& bytes);

    const DeviceModel& model_;
    mutable std::mutex lock_;  // guards everything below
    SysexHeader header_;
    bool ack_ = true;
    bool statusReplies_ = false;
    ReplyMode mode_ = ReplyMode::Answer;
    std::map<ObjectKey, SysexBytes> objects_;
    std::map<ParameterKey, ParameterValue> parameters_;
};

}  // namespace synthsim
