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
constexpr std::size_t kNameWidth = 16;

std::uint32_t readBig32(const SysexBytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

void writeBig32(SysexBytes& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 24);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 16);
    bytes[at + 2] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 3] = static_cast<std::uint8_t>(value);
}

void writeText(SysexBytes& bytes, std::size_t at, std::string_view text, std::size_t width) {
    for (std::size_t i = 0; i < width && i < text.size(); ++i)
        bytes[at + i] = static_cast<std::uint8_t>(text[i]);
}

// A chunk header: a big-endian length that counts the whole chunk, then a four-letter tag.
void writeChunkHeader(SysexBytes& bytes, std::size_t at, std::uint32_t length,
                      std::string_view tag) {
    writeBig32(bytes, at, length);
    writeText(bytes, at + 4, tag, 4);
}

bool hasChunkHeader(const SysexBytes& body, std::size_t at, std::string_view tag) {
    return at + 8 <= body.size() && std::memcmp(body.data() + at + 4, tag.data(), 4) == 0;
}

bool allSevenBit(const std::uint8_t* data, std::size_t count) {
    return std::all_of(data, data + count, [](std::uint8_t b) { return (b & 0x80) == 0; });
}

// Whether a received body can be a record of its kind: the record's own header must name the
// kind and tell the body's size. A device that stored anything else could not play it.
bool bodyFitsKind(std::uint8_t kind, const SysexBytes& body) {
    switch (kind) {
        case kObjectSystem:
            return body.size() == kSystemBodySize && hasChunkHeader(body, 0, "GBL1") &&
                   readBig32(body, 0) == kSystemBodySize;
        case kObjectSound:
            return body.size() >= kSoundFixedSize && hasChunkHeader(body, 0, "PRG1") &&
                   readBig32(body, 0) == body.size();
        case kObjectPerformance:
            return body.size() == kPerformanceBodySize && hasChunkHeader(body, 0, "PRF1") &&
                   readBig32(body, 0) == kPerformanceBodySize;
        case kObjectDrumKit:
            // An insert effect chunk may follow the kit; the kit's length counts it.
            return body.size() >= kDrumKitChunkSize && hasChunkHeader(body, 0, "DRM1") &&
                   readBig32(body, 0) == body.size();
        default:
            return false;
    }
}

void appendDrumKitChunk(SysexBytes& body) {
    const std::size_t at = body.size();
    body.resize(at + kDrumKitChunkSize, 0);
    writeChunkHeader(body, at, kDrumKitChunkSize, "DRM1");
    // The kit of the edit buffer carries this name, closed by a byte that is no character.
    writeText(body, at + 8, "PerfEditKit", 16);
    body[at + 19] = 0x9C;
    body[at + 24] = 38;  // category
    body[at + 25] = 35;
    body[at + 26] = 64;  // key records
    body[at + 27] = 6;   // bytes per key record
}

}  // namespace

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

SysexBytes defaultSystemBody(std::uint8_t deviceId) {
    SysexBytes body(kSystemBodySize, 0);
    writeChunkHeader(body, 0, kSystemBodySize, "GBL1");
    body[8] = 10;  // pitch-bend down and up ranges of 2 semitones, stored as 12 - range
    body[9] = 10;
    body[12] = 0;  // tempo 120, two bytes
    body[13] = 120;
    body[23] = 0x7F;  // every receive switch on
    body[24] = deviceId & 0x7F;
    return body;
}

SysexBytes defaultPerformanceBody() {
    SysexBytes body(kPerformanceBodySize - kDrumKitChunkSize, 0);
    writeChunkHeader(body, 0, kPerformanceBodySize, "PRF1");
    writeText(body, 8, "Init Performance", 16);
    for (std::size_t part = 0; part < 16; ++part) {
        const std::size_t record = 44 + 42 * part;
        body[record + 0] = static_cast<std::uint8_t>(part);  // MIDI channel
        body[record + 4] = 100;                              // volume
        body[record + 5] = 64;                               // pan, centre
    }
    // The effects block: a tag without length, then the distances from the tag to the four
    // effect blocks, each an identifier, a 16-byte name and its parameter slots.
    writeText(body, 716, "EFX1", 4);
    writeBig32(body, 730, 30);
    writeBig32(body, 734, 114);
    writeBig32(body, 738, 198);
    writeBig32(body, 742, 234);
    writeBig32(body, 746, 0x001A0000);
    writeText(body, 750, "System Shell", 16);
    writeBig32(body, 830, 0x00120005);
    writeText(body, 834, "Parametric EQ", 16);
    writeBig32(body, 914, 0x00040000);
    writeText(body, 918, "Global Chorus", 16);
    writeBig32(body, 950, 0x00010000);
    writeText(body, 954, "Global Reverb", 16);
    appendDrumKitChunk(body);
    return body;
}

SysexBytes defaultDrumKitBody() {
    SysexBytes body;
    appendDrumKitChunk(body);
    return body;
}

SynthDevice::SynthDevice(std::uint8_t deviceId, std::uint8_t model) {
    header_.deviceId = deviceId & 0x7F;
    header_.model = model & 0x7F;
    objects_[keyOf(kSystemAddress)] = defaultSystemBody(header_.deviceId);
    objects_[keyOf(kEditBufferAddress)] = defaultPerformanceBody();
    objects_[keyOf(kEditKitAddress)] = defaultDrumKitBody();
}

Outcome SynthDevice::handle(const std::uint8_t* data, std::size_t size,
                            std::vector<SysexBytes>& replies) {
    std::lock_guard<std::mutex> hold(lock_);
    // Only this family's messages for this device's id and model are looked at.
    if (data == nullptr || size < kSysexHeaderSize + 2 || data[0] != kSysexStart ||
        data[1] != kSysexManufacturer || data[2] != kSysexFamily || data[3] != header_.model ||
        data[4] != header_.deviceId || data[size - 1] != kSysexEnd)
        return Outcome::Ignored;

    std::vector<SysexBytes> answers;
    Outcome outcome;
    if (mode_ == ReplyMode::Nak) {
        appendNak(answers.emplace_back());
        outcome = Outcome::Refused;
    } else if (mode_ == ReplyMode::Reject) {
        appendError(answers.emplace_back(), kErrorRejected);
        outcome = Outcome::Refused;
    } else if (!allSevenBit(data + 1, size - 2)) {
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
    if (size != kRequestSize) return reject(replies);
    const SysexAddress address{data[6], data[7], data[8]};
    if (address.kind > kObjectDrumKit ||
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
        !bodyFitsKind(message.address.kind, message.body))
        return reject(replies);
    objects_[keyOf(message.address)] = std::move(message.body);
    acknowledge(message.address, replies);
    return Outcome::Stored;
}

Outcome SynthDevice::handleParameter(const std::uint8_t* data, std::size_t size,
                                     std::vector<SysexBytes>& replies) {
    if (size < kParameterHeadSize + kPackedWordSize + 1) return reject(replies);
    SysexTarget target;
    std::copy(data + 6, data + 12, target.begin());
    const std::uint32_t address = unpackWord(data + 12);
    const std::uint32_t width = unpackWord(data + 12 + kPackedWordSize);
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
    bytes.resize(width);

    ParameterValue value;
    value.width = static_cast<int>(width);
    value.inRecord = writeIntoRecord(target, address, bytes);
    value.bytes = std::move(bytes);
    parameters_[{target, address}] = std::move(value);
    acknowledge({}, replies);
    return Outcome::Parameter;
}

// Parameter targets: T1 the object (1 sound, 2 performance), T2 program, T3 bank, T4 the
// section (0 the whole performance record, 1 the sound's common record, 2 a layer record),
// T5 and T6 the layer number, low bits first. The address counts bytes from the start of
// the section.
bool SynthDevice::writeIntoRecord(const SysexTarget& target, std::uint32_t address,
                                  const SysexBytes& bytes) {
    const int program = target[1];
    const int bank = target[2];
    const int section = target[3];
    const int layer = target[4] | (target[5] << 7);

    SysexAddress object;
    if (section == 0 && target[0] == kObjectPerformance && layer == 0)
        object = objectAddress(kObjectPerformance, bank, program);
    else if ((section == 1 && layer == 0) || section == 2)
        object = objectAddress(kObjectSound, bank, program);
    else
        return false;
    const auto found = objects_.find(keyOf(object));
    if (found == objects_.end()) return false;
    SysexBytes& body = found->second;

    // Where the section starts in the record and how long it is.
    std::size_t start = 0;
    std::size_t length = body.size();
    if (section != 0) {
        // A sound's offset table: at 20 the common record's offset, at 76 + 4 L layer L's.
        if (body.size() < kSoundFixedSize || (section == 2 && layer >= int(kMaxLayers)))
            return false;
        start = readBig32(body, section == 1 ? 20 : 76 + 4 * static_cast<std::size_t>(layer));
        if (start == 0 || start > body.size() - 8) return false;
        length = std::min<std::size_t>(readBig32(body, start), body.size() - start);
    }
    if (address > length || bytes.size() > length - address) return false;
    std::copy(
        bytes.begin(), bytes.end(),
        body.begin() + static_cast<std::ptrdiff_t>(start) + static_cast<std::ptrdiff_t>(address));
    return true;
}

Outcome SynthDevice::handleCommand(const std::uint8_t* data, std::size_t size,
                                   std::vector<SysexBytes>& replies) {
    if (size != kCommandSize) return reject(replies);
    const int kind = data[6];
    const int command = data[9] | (data[10] << 7);
    if (command != kCommandEmptySlot || (kind != kObjectSound && kind != kObjectDrumKit))
        return reject(replies);
    // Program, then bank: the slot's X and Y.
    const SysexAddress address{static_cast<std::uint8_t>(kind), data[7], data[8]};
    objects_.erase(keyOf(address));
    acknowledge(address, replies);
    return Outcome::Erased;
}

Outcome SynthDevice::reject(std::vector<SysexBytes>& replies) {
    appendError(replies.emplace_back(), kErrorRejected);
    return Outcome::Rejected;
}

void SynthDevice::acknowledge(SysexAddress written, std::vector<SysexBytes>& replies) {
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

std::optional<SysexBytes> SynthDevice::object(SysexAddress address) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = objects_.find(keyOf(address));
    if (found == objects_.end()) return std::nullopt;
    return found->second;
}

void SynthDevice::storeObject(SysexAddress address, SysexBytes body) {
    std::lock_guard<std::mutex> hold(lock_);
    objects_[keyOf(address)] = std::move(body);
}

void SynthDevice::eraseObject(SysexAddress address) {
    std::lock_guard<std::mutex> hold(lock_);
    objects_.erase(keyOf(address));
}

std::optional<ParameterValue> SynthDevice::parameter(const SysexTarget& target,
                                                     std::uint32_t address) const {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = parameters_.find({target, address});
    if (found == parameters_.end()) return std::nullopt;
    return found->second;
}

std::size_t SynthDevice::parameterCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return parameters_.size();
}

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
    out.insert(out.end(), {kReplyStatus, address.kind, address.x, address.y,
                           static_cast<std::uint8_t>(value & 0x7F),
                           static_cast<std::uint8_t>((value >> 7) & 0x7F), kSysexEnd});
}

}  // namespace synthsim
