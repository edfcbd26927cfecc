/*
 * Plays the device's part in a SysEx exchange: handle() takes one message, passes it through the
 * address, reply mode and 7-bit checks, and dispatches on its type byte to a handler. The handlers
 * read or change the object map and the parameter map, and build answers through reject(),
 * acknowledge() and the append methods. One mutex covers a message from start to end, so the
 * handlers run with it already held and must not call the public methods that lock it again. The
 * public accessors take the same mutex and so see memory between messages.
 */
#include "tools/synthsim/SynthDevice.h"

#include <algorithm>
#include <cstring>

namespace synthsim {

namespace {

// Message sizes, F0 to F7: header, type, then per type.
constexpr std::size_t kRequestSize = kSysexHeaderSize + 1 + 3 + 1;  // kind X Y
constexpr std::size_t kCommandSize = kSysexHeaderSize + 1 + 5 + 1;  // kind prog bank lo hi
// Six target bytes, the address word and the width word.
constexpr std::size_t kParameterHeadSize = kSysexHeaderSize + 1 + 6 + 2 * kPackedWordSize;
// The one width that needs more than one value word: 16 bytes fill four words of four bytes.
constexpr std::size_t kNameWidth = 16;

bool allSevenBit(const std::uint8_t* data, std::size_t count) {
    return std::all_of(data, data + count, [](std::uint8_t b) { return (b & 0x80) == 0; });
}

}  // namespace

// The switch has no default label, so a compiler can warn when a new enumerator lacks a name; "?"
// is reached only by a value outside the enumeration.
std::string_view outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Ignored:
            return "ignored";
        case Outcome::Answered:
            return "answered";
        case Outcome::Missing:
            return "missing";
        case Outcome::Stored:
            return "stored";
        case Outcome::Parameter:
            return "parameter";
        case Outcome::Erased:
            return "erased";
        case Outcome::BadChecksum:
            return "bad checksum";
        case Outcome::Rejected:
            return "rejected";
        case Outcome::Refused:
            return "refused";
    }
    return "?";
}

// Both bytes are cut to seven bits because handle() compares them with bytes inside a message,
// where the top bit is clear: 0x90 becomes 0x10. The id must be in header_ before freshMemory() is
// asked for the initial records, since it is passed along.
SynthDevice::SynthDevice(std::uint8_t deviceId, std::uint8_t model)
    : model_(modelForByte(model & 0x7F)) {
    header_.deviceId = deviceId & 0x7F;
    header_.model = model & 0x7F;
    for (auto& [address, body] : model_.freshMemory(header_.deviceId))
        objects_[keyOf(address)] = std::move(body);
}

Outcome SynthDevice::handle(const std::uint8_t* data, std::size_t size,
                            std::vector<SysexBytes>& replies) {
    std::lock_guard<std::mutex> hold(lock_);
    // Only this family's messages for this device's id and model are looked at.
    if (data == nullptr || size < kSysexHeaderSize + 2 || data[0] != kSysexStart ||
        data[1] != kSysexManufacturer || data[2] != kSysexFamily || data[3] != header_.model ||
        data[4] != header_.deviceId || data[size - 1] != kSysexEnd)
        return Outcome::Ignored;

    // Answers are gathered here first, so that Silent mode can drop them at the end while the
    // changes to memory and the outcome stay.
    std::vector<SysexBytes> answers;
    Outcome outcome;
    // The two refusing modes come before the content is looked at, so even a malformed message
    // gets the fixed answer and memory stays as it was.
    if (mode_ == ReplyMode::Nak) {
        appendNak(answers.emplace_back());
        outcome = Outcome::Refused;
    } else if (mode_ == ReplyMode::Reject) {
        appendError(answers.emplace_back(), kErrorRejected);
        outcome = Outcome::Refused;
    } else if (!allSevenBit(data + 1, size - 2)) {
        // The check leaves out the first and last byte, since F0 and F7 have the top bit set
        // themselves. An F7 in the middle, as from two messages run together, ends up here.
        outcome = reject(answers);
    } else {
        switch (data[kSysexHeaderSize]) {
            case kSysexRequest:
            case kSysexRequestAlt:
                outcome = handleRequest(data, size, answers);
                break;
            case kSysexDump:
                outcome = handleDump(data, size, answers);
                break;
            case kSysexParameter:
                outcome = handleParameter(data, size, answers);
                break;
            case kSysexCommand:
                outcome = handleCommand(data, size, answers);
                break;
            default:
                outcome = reject(answers);
                break;
        }
    }
    if (mode_ != ReplyMode::Silent)
        for (SysexBytes& answer : answers) replies.push_back(std::move(answer));
    return outcome;
}

Outcome SynthDevice::handleRequest(const std::uint8_t* data, std::size_t size,
                                   std::vector<SysexBytes>& replies) {
    // The exact size makes the fixed offsets below valid: five header bytes, the type at 5, kind,
    // X and Y at 6 to 8, F7 at 9.
    if (size != kRequestSize) return reject(replies);
    const SysexAddress address{data[6], data[7], data[8]};
    // There is one System object, at X = 0 and Y = 0, so any other System address is rejected as
    // malformed instead of being reported as an empty slot.
    if (!model_.hasKind(address.kind) ||
        (address.kind == kObjectSystem && (address.x != 0 || address.y != 0)))
        return reject(replies);
    const auto found = objects_.find(keyOf(address));
    if (found == objects_.end()) {
        appendError(replies.emplace_back(), kErrorMissing);
        return Outcome::Missing;
    }
    appendDumpMessage(replies.emplace_back(), header_, address, found->second.data(),
                      found->second.size());
    return Outcome::Answered;
}

Outcome SynthDevice::handleDump(const std::uint8_t* data, std::size_t size,
                                std::vector<SysexBytes>& replies) {
    DumpMessage message;
    const DumpMessageError error = parseDumpMessage(data, size, message);
    if (error == DumpMessageError::BadChecksum) {
        // Damaged on the way: the sender may try again.
        appendNak(replies.emplace_back());
        return Outcome::BadChecksum;
    }
    // The whole message must be the dump, and its body a record of its kind.
    if (error != DumpMessageError::None || message.size != size ||
        !model_.hasKind(message.address.kind) ||
        !model_.bodyFits(message.address.kind, message.body))
        return reject(replies);
    // Creates the slot or replaces its whole record. Only the body is moved out, so the address is
    // still good for the acknowledgement.
    objects_[keyOf(message.address)] = std::move(message.body);
    acknowledge(message.address, replies);
    return Outcome::Stored;
}

Outcome SynthDevice::handleParameter(const std::uint8_t* data, std::size_t size,
                                     std::vector<SysexBytes>& replies) {
    // Guarantees the target, address, width and at least one value word, so the fixed reads below
    // stay inside the message. The exact size can be tested only once the width is known.
    if (size < kParameterHeadSize + kPackedWordSize + 1) return reject(replies);
    SysexTarget target;
    std::copy(data + 6, data + 12, target.begin());
    const std::uint32_t address = unpackWord(data + 12);
    const std::uint32_t width = unpackWord(data + 12 + kPackedWordSize);
    // An unsupported width also counts as one word here, but the next test rejects it before the
    // count is used for reading.
    const std::size_t words = width == kNameWidth ? 4 : 1;
    if ((width != 1 && width != 2 && width != 4 && width != kNameWidth) ||
        size != kParameterHeadSize + words * kPackedWordSize + 1)
        return reject(replies);

    // The value words hold the field's bytes big-endian from their top: a one-byte field sits
    // in bits 24-31 of its word.
    SysexBytes bytes;
    for (std::size_t w = 0; w < words; ++w) {
        const std::uint32_t word = unpackWord(data + kParameterHeadSize + w * kPackedWordSize);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
    // Drops the unused low bytes of the last word. For width 2 the word 0x12340000 gave 12 34 00
    // 00, and 12 34 remain; widths 4 and 16 lose nothing.
    bytes.resize(width);

    ParameterValue value;
    value.width = static_cast<int>(width);
    // Has to come before the bytes are moved into the value on the next line.
    value.inRecord = writeIntoRecord(target, address, bytes);
    value.bytes = std::move(bytes);
    // Kept whether or not a record took the bytes; a later message with the same target and
    // address replaces the earlier value.
    parameters_[{target, address}] = std::move(value);
    acknowledge({}, replies);
    return Outcome::Parameter;
}

// The model tells which record and which section of it a target names; the address counts
// bytes from the start of that section.
bool SynthDevice::writeIntoRecord(const SysexTarget& target, std::uint32_t address,
                                  const SysexBytes& bytes) {
    const std::optional<SysexAddress> object = model_.fieldObject(target);
    if (!object) return false;
    const auto found = objects_.find(keyOf(*object));
    if (found == objects_.end()) return false;
    SysexBytes& body = found->second;
    const std::optional<RecordSection> section = model_.fieldSection(target, body);
    // The start is compared first so that the subtraction cannot wrap below zero. With a body of
    // 100 bytes, a start of 90 and a length of 20, 20 exceeds the 10 bytes left and nothing is
    // written.
    if (!section || section->start > body.size() || section->length > body.size() - section->start)
        return false;
    // A field must fit its section whole; it is never written in part. In a section of 10 bytes, 4
    // bytes at address 8 fail because only 2 remain.
    if (address > section->length || bytes.size() > section->length - address) return false;
    std::copy(bytes.begin(), bytes.end(),
              body.begin() + static_cast<std::ptrdiff_t>(section->start) +
                  static_cast<std::ptrdiff_t>(address));
    return true;
}

Outcome SynthDevice::handleCommand(const std::uint8_t* data, std::size_t size,
                                   std::vector<SysexBytes>& replies) {
    if (size != kCommandSize) return reject(replies);
    const int kind = data[6];
    // The number comes as two 7-bit bytes, low first: 01 00 is 1, and 00 01 is 128.
    const int command = data[9] | (data[10] << 7);
    if (command != kCommandEmptySlot || (kind != kObjectSound && kind != kObjectDrumKit) ||
        !model_.hasKind(kind))
        return reject(replies);
    // Program, then bank: the slot's X and Y.
    const SysexAddress address{static_cast<std::uint8_t>(kind), data[7], data[8]};
    // Erasing a slot that is already empty changes nothing and is still acknowledged as Erased.
    objects_.erase(keyOf(address));
    acknowledge(address, replies);
    return Outcome::Erased;
}

Outcome SynthDevice::reject(std::vector<SysexBytes>& replies) {
    appendError(replies.emplace_back(), kErrorRejected);
    return Outcome::Rejected;
}

void SynthDevice::acknowledge(SysexAddress written, std::vector<SysexBytes>& replies) {
    // Switching acknowledgements off silences only success replies to writes; dumps, errors and
    // NAKs are still sent.
    if (!ack_) return;
    if (statusReplies_ && written.kind == kObjectSound)
        appendStatus(replies.emplace_back(), written, 1);
    else
        appendAck(replies.emplace_back());
}

void SynthDevice::setAck(bool on) {
    std::lock_guard<std::mutex> hold(lock_);
    ack_ = on;
}

void SynthDevice::setReplyMode(ReplyMode mode) {
    std::lock_guard<std::mutex> hold(lock_);
    mode_ = mode;
}

ReplyMode SynthDevice::replyMode() const {
    std::lock_guard<std::mutex> hold(lock_);
    return mode_;
}

void SynthDevice::setStatusReplies(bool on) {
    std::lock_guard<std::mutex> hold(lock_);
    statusReplies_ = on;
}

// Returns a copy made under the lock, so the caller's bytes stay unchanged when a later message
// rewrites the record.
std::optional<SysexBytes> SynthDevice::object(SysexAddress address) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = objects_.find(keyOf(address));
    if (found == objects_.end()) return std::nullopt;
    return found->second;
}

// Stores the body as given, without the kind and record checks of handleDump(), so the caller must
// supply a record that suits the model.
void SynthDevice::storeObject(SysexAddress address, SysexBytes body) {
    std::lock_guard<std::mutex> hold(lock_);
    objects_[keyOf(address)] = std::move(body);
}

void SynthDevice::eraseObject(SysexAddress address) {
    std::lock_guard<std::mutex> hold(lock_);
    objects_.erase(keyOf(address));
}

// Gives the last value received for this exact target and address. Dumps do not update it, so it
// can differ from what the stored record now holds.
std::optional<ParameterValue> SynthDevice::parameter(const SysexTarget& target,
                                                     std::uint32_t address) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = parameters_.find({target, address});
    if (found == parameters_.end()) return std::nullopt;
    return found->second;
}

// Counts distinct pairs of target and address, not messages: the same field sent twice counts
// once.
std::size_t SynthDevice::parameterCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return parameters_.size();
}

// Takes no lock, as do the other append methods, because handle() calls them while holding it.
// They read only header_, which is set in the constructor.
void SynthDevice::appendAck(SysexBytes& out) const {
    appendSysexHeader(out, header_);
    out.insert(out.end(), {kReplyAck, kSysexEnd});
}

void SynthDevice::appendNak(SysexBytes& out) const {
    appendSysexHeader(out, header_);
    out.insert(out.end(), {kReplyNak, kSysexEnd});
}

void SynthDevice::appendError(SysexBytes& out, std::uint8_t code) const {
    appendSysexHeader(out, header_);
    out.insert(out.end(), {kReplyError, code, kSysexEnd});
}

// 47, kind, X, Y, the value as two 7-bit bytes (low first), F7.
void SynthDevice::appendStatus(SysexBytes& out, SysexAddress address, int value) const {
    appendSysexHeader(out, header_);
    // The value is split into 7-bit halves, so 300 goes out as 2C 02; bits above the fourteenth
    // are lost.
    out.insert(out.end(), {kReplyStatus, address.kind, address.x, address.y,
                           static_cast<std::uint8_t>(value & 0x7F),
                           static_cast<std::uint8_t>((value >> 7) & 0x7F), kSysexEnd});
}

}  // namespace synthsim
