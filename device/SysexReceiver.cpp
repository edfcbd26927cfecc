#include "device/SysexReceiver.h"

#include <algorithm>
#include <cstring>

#include "device/DumpRecord.h"
#include "device/LinkSysexContainer.h"

namespace {

// The link container tag, in the two halves the state machine reads.
constexpr std::string_view kTagHead = kLinkContainerTag.substr(0, 4);
constexpr std::string_view kTagTail = kLinkContainerTag.substr(4);
static_assert(kTagTail.size() == 4);

// Model bytes of the family's devices.
bool knownModel(std::uint8_t model) {
    return model == 0 || model == 1 || model == 2 || model == 4;
}

// Error reply codes (the kind byte of a type 127 message).
constexpr std::uint8_t kErrorRejected = 0x01;
constexpr std::uint8_t kErrorObjectMissing = 0x43;

// The four characters of a tag half as the big-endian word collectTagHalf builds.
std::uint32_t tagWord(std::string_view half) {
    return readBigEndian(reinterpret_cast<const std::uint8_t*>(half.data()), 4);
}

// The shortest message a slot may keep: F0, 0F, 09, model, device id, type, kind, X, Y, a
// length word, the two checksum bytes and F7 (no dump stored has an empty body, so it is longer).
constexpr std::size_t kStoredMessageMinSize = 9 + kPackedWordSize + 3;

}  // namespace

// ---- Dispatch ----

void dispatchReceivedDump(SysexReceiverTarget& target, const std::uint8_t* body, std::size_t size,
                          int type, int kind, int y, int x) {
    if (type == kSysexLinkContainer) {
        if (kind != kObjectSound && kind != kObjectPerformance) return;
        const char* text = reinterpret_cast<const char*>(body);
        const auto* zero = static_cast<const std::uint8_t*>(std::memchr(body, 0, size));
        target.applyLinks(kind, std::string_view(text, zero ? zero - body : size));
        return;
    }
    if (!isSysexDumpType(type)) return;
    if (kind == kObjectSystem) {
        target.openDumpUndoStep();
        target.setEchoToDevice(false);
        target.applySystemDump(body, size);
        target.setEchoToDevice(true);
        target.closeDumpUndoStep();
        return;
    }
    target.clearUndoHistory();
    target.setEchoToDevice(false);
    target.setApplyingDump(true);
    target.applyObjectDump(kind, body, size, x, y);
    target.requestDumpReceivedRefresh();
    target.setEchoToDevice(true);
    target.setApplyingDump(false);
}

// ---- The state machine ----

SysexReceiver::SysexReceiver(const SysexReceiverProduct& product, SysexReceiverTarget& target,
                             SysexReceiveOptions options)
    : product_(product), target_(target), options_(options) {}

bool SysexReceiver::receive(const std::uint8_t* bytes, std::size_t count) {
    seenType_ = false;
    if (bytes == nullptr) return false;
    for (std::size_t i = 0; i < count; ++i) step(bytes[i]);
    return seenType_;
}

void SysexReceiver::reset() {
    endMessage();
}

void SysexReceiver::startMessage() {
    endMessage();
    state_ = State::Start;
    keepRaw_ = true;
    raw_.push_back(kSysexStart);
}

void SysexReceiver::endMessage() {
    state_ = State::Idle;
    counter_ = 0;
    word_ = 0;
    type_ = 0;
    kind_ = kSysexNoKind;
    x_ = -1;
    y_ = -1;
    deviceId_ = 0;
    length_ = 0;
    address_ = 0;
    sum_ = 0;
    checksumLow_ = 0;
    records_ = 0;
    body_.clear();
    raw_.clear();
    keepRaw_ = false;
    replied_ = false;
    matched_ = SysexBankTransfer{};
    matchedSlot_ = -1;
    matchedSound_ = false;
}

void SysexReceiver::enter(State state) {
    state_ = state;
    counter_ = 0;
    word_ = 0;
}

bool SysexReceiver::collectWord(std::uint8_t byte) {
    // Five bytes, low bits first: 7, 7, 7, 7 and 4 bits.
    const std::uint32_t bits = counter_ < 4 ? byte & 0x7Fu : byte & 0x0Fu;
    word_ |= bits << (7 * counter_);
    return ++counter_ == static_cast<int>(kPackedWordSize);
}

void SysexReceiver::collectTagHalf(std::uint8_t byte, std::string_view half, State next) {
    word_ = (word_ << 8) | byte;
    if (++counter_ < 4) return;
    if (word_ == tagWord(half))
        enter(next);
    else
        endMessage();
}

void SysexReceiver::step(std::uint8_t byte) {
    if (byte == kSysexStart) {
        startMessage();
        return;
    }
    if (state_ == State::Idle) return;
    if (byte & 0x80) {
        // F7 ends the message; any other status byte inside a message makes it corrupt.
        endMessage();
        return;
    }
    if (keepRaw_) raw_.push_back(byte);

    switch (state_) {
        case State::Idle:
            break;
        case State::Start:
            if (counter_ == 0 && byte == kSysexManufacturer) {
                enter(State::Header);
                break;
            }
            collectTagHalf(byte, kTagHead, State::TagRest);
            break;
        case State::Header:
            if ((counter_ == 0 && byte != kSysexFamily) || (counter_ == 1 && !knownModel(byte))) {
                endMessage();
                break;
            }
            if (counter_ == 2) {
                // The device id is kept (it names the bank list a synced dump goes to), never
                // compared with the plug's own.
                deviceId_ = byte;
                enter(State::Type);
                break;
            }
            ++counter_;
            break;
        case State::Type:
            onType(byte);
            break;
        case State::Kind:
            onKind(byte);
            break;
        case State::SystemAddress:
            if (byte != 0) {
                endMessage();
                break;
            }
            if (++counter_ == 2) {
                x_ = 0;
                y_ = 0;
                enter(State::Length);
            }
            break;
        case State::Address:
            onAddress(byte);
            break;
        case State::Length:
            if (collectWord(byte)) onLength();
            break;
        case State::Body:
            if (body_.size() < length_) {
                sum_ += byte;
                if (collectWord(byte)) {
                    body_.push_back(static_cast<std::uint8_t>(word_ >> 24));
                    body_.push_back(static_cast<std::uint8_t>(word_ >> 16));
                    body_.push_back(static_cast<std::uint8_t>(word_ >> 8));
                    body_.push_back(static_cast<std::uint8_t>(word_));
                    counter_ = 0;
                    word_ = 0;
                }
            } else {
                checksumLow_ = byte;
                enter(State::Checksum);
            }
            break;
        case State::Checksum: {
            const unsigned received = ((unsigned{byte} << 7) | checksumLow_) & kSysexChecksumMask;
            finishDump(received == (sum_ & kSysexChecksumMask));
            endMessage();
            break;
        }
        case State::TagRest:
            collectTagHalf(byte, kTagTail, State::ContainerType);
            break;
        case State::ContainerType:
            if (byte == kLinkContainerType) {
                type_ = kSysexLinkContainer;
                enter(State::Kind);
            } else {
                endMessage();
            }
            break;
        case State::ParamTarget:
            // The section and index bytes of the target carry nothing the receiver needs.
            if (++counter_ == 3) enter(State::ParamAddress);
            break;
        case State::ParamAddress:
            if (collectWord(byte)) {
                address_ = word_;
                enter(State::Length);
            }
            break;
        case State::ParamValue:
            if (collectWord(byte)) {
                // The value is the leading bytes of its word; a width above 4 reads the word.
                const std::uint32_t width = std::min<std::uint32_t>(length_, 4);
                const std::uint32_t value = width == 4 ? word_ : word_ >> (8 * (4 - width));
                target_.applyReceivedParameter(address_, value, static_cast<int>(width), kind_);
                endMessage();
            }
            break;
        case State::NameRecord:
            // The device's name lists are read to their end and not kept.
            if (records_ >= length_) {
                endMessage();
                break;
            }
            if (collectWord(byte)) {
                ++records_;
                enter(State::NameText);
            }
            break;
        case State::NameText:
            if (byte == 0) enter(State::NameRecord);
            break;
        case State::Status:
            word_ |= std::uint32_t{byte} << (7 * counter_);
            if (++counter_ == 2) onStatus();
            break;
    }
}

void SysexReceiver::onType(std::uint8_t byte) {
    seenType_ = true;
    if (replied_ && byte != kSysexAck && byte != kSysexNak) {
        // After a reply only more replies may come: any other type would start a message in the
        // middle of this one, with no header of its own (a dump read so would go into a slot
        // as a copy of nothing but its F7).
        endMessage();
        return;
    }
    switch (byte) {
        case kSysexDump:
        case kSysexDumpAlt65:
        case kSysexDumpAlt67:
        case kSysexNameList:
        case kSysexStatus:
        case kSysexOther:
        case kSysexError:
            type_ = byte;
            break;
        case kSysexParameter:
            type_ = kSysexReceivedParameter;
            break;
        case kSysexAck:
        case kSysexNak:
            // Replies without a body; the machine stays here until F7, and each further ACK or
            // NAK byte counts as another reply.
            keepRaw_ = false;
            raw_.clear();
            replied_ = true;
            if (target_.useHandshake()) {
                if (byte == kSysexNak) target_.deviceRefused();
                target_.releaseSender(byte == kSysexNak);
            }
            return;
        default:
            endMessage();
            return;
    }
    // Only dumps may go into a slot; the rest need not be kept.
    if (!isSysexDumpType(type_)) {
        keepRaw_ = false;
        raw_.clear();
    }
    enter(State::Kind);
}

void SysexReceiver::onKind(std::uint8_t byte) {
    const int filter = options_.kindFilter;
    const bool filterPasses = filter == -1 || filter == byte;
    const auto accept = [this](bool accepted, int kind, State next) {
        if (!accepted) {
            endMessage();
            return;
        }
        kind_ = kind;
        enter(next);
    };
    // (Each kind is compared with its range before it selects a bit of the product's masks.)
    switch (type_) {
        case kSysexDump:
        case kSysexDumpAlt65:
        case kSysexDumpAlt67:
            if (byte == kObjectSystem)
                accept(true, kObjectSystem, State::SystemAddress);
            else
                accept(byte <= kObjectDrumKit && (product_.dumpKinds & sysexKindBit(byte)) &&
                           filterPasses,
                       byte, State::Address);
            return;
        case kSysexNameList:
            accept(byte <= kObjectPerformance, byte, State::Length);
            return;
        case kSysexStatus:
            accept(byte == kObjectSound, byte, State::Address);
            return;
        case kSysexLinkContainer:
            accept(byte <= kObjectPerformance && (product_.containerKinds & sysexKindBit(byte)) &&
                       filterPasses,
                   byte, State::Address);
            return;
        case kSysexReceivedParameter:
            // Parameter messages come from insert-effect files, which are always read with the
            // effect they are for; the live input never applies them.
            accept(byte == kObjectPerformance && filter != -1, filter, State::Address);
            return;
        case kSysexError:
            onErrorReply(byte);
            return;
        default:
            endMessage();
            return;
    }
}

void SysexReceiver::onAddress(std::uint8_t byte) {
    if (counter_ == 0) {
        x_ = options_.programOverride >= 0 ? (options_.programOverride & 0x7F) : byte;
        ++counter_;
        return;
    }
    y_ = byte;
    switch (type_) {
        case kSysexStatus: {
            // A completion status for the bank item the sender just sent.
            SysexBankTransfer transfer;
            const bool matched = target_.activeBankTransfer(transfer) && transfer.bank &&
                                 transfer.request && transfer.soundPosition > 0 &&
                                 transfer.soundPosition - 1 < transfer.request->sounds.size() &&
                                 y_ == transfer.bank->number &&
                                 x_ == transfer.request->sounds[transfer.soundPosition - 1];
            if (matched)
                enter(State::Status);
            else
                endMessage();
            return;
        }
        case kSysexReceivedParameter:
            enter(State::ParamTarget);
            return;
        default:
            matchPendingRequest();
            enter(State::Length);
            return;
    }
}

void SysexReceiver::matchPendingRequest() {
    SysexBankTransfer transfer;
    if (!target_.activeBankTransfer(transfer) || !transfer.bank || !transfer.request) return;
    const BankUpdateRequest& request = *transfer.request;
    // While a transfer sends, its positions name slots not yet sent: a dump that arrives then
    // is not the reply to anything and must not land in (and overwrite) one of them.
    if (request.send) return;
    const int number = transfer.bank->number;
    if (kind_ == kObjectSound && transfer.soundPosition < request.sounds.size()) {
        const int slot = request.sounds[transfer.soundPosition];
        if (y_ == number && x_ == slot) {
            matched_ = transfer;
            matchedSlot_ = slot;
            matchedSound_ = true;
        }
    } else if (kind_ == kObjectPerformance &&
               transfer.performancePosition < request.performances.size()) {
        const int slot = request.performances[transfer.performancePosition];
        const SysexBankProgram received = objectBankProgram(kind_, x_, y_);
        if (received.bank == number && received.program == slot) {
            matched_ = transfer;
            matchedSlot_ = slot;
            matchedSound_ = false;
        }
    }
}

void SysexReceiver::onLength() {
    length_ = word_;
    if (length_ == 0) {
        endMessage();
        return;
    }
    switch (type_) {
        case kSysexReceivedParameter:
            enter(State::ParamValue);
            return;
        case kSysexNameList:
            enter(State::NameRecord);
            return;
        default:
            break;
    }
    const std::size_t limit =
        type_ == kSysexLinkContainer ? product_.maxContainerText : product_.maxDumpBody;
    if (length_ > limit) {
        endMessage();  // longer than anything the product can hold: not read at all
        return;
    }
    body_.reserve((std::size_t{length_} + 3) / 4 * 4);
    enter(State::Body);
}

void SysexReceiver::onErrorReply(std::uint8_t code) {
    if (code == kErrorRejected) {
        target_.alert(kSysexRejectedAlert);
        target_.requestRejected();
    } else if (code == kErrorObjectMissing) {
        // Only a bank request asks for objects that may be missing; while a transfer sends,
        // its position names a slot not yet sent, which must not be emptied.
        SysexBankTransfer transfer;
        if (target_.activeBankTransfer(transfer) && transfer.bank && transfer.request &&
            !transfer.request->send)
            skipMissingRequestSlot(transfer);
        else {
            target_.alert(kSysexRejectedAlert);
            target_.requestRejected();
        }
    }
    if (target_.useHandshake()) target_.releaseSender(false);
    endMessage();
}

void SysexReceiver::skipMissingRequestSlot(const SysexBankTransfer& transfer) {
    const BankUpdateRequest& request = *transfer.request;
    const auto empty = [&request](auto& slots, int slot) {
        if (request.emptyAsCommand && slot >= 0 && static_cast<std::size_t>(slot) < slots.size())
            slots[static_cast<std::size_t>(slot)].clear();
    };
    if (transfer.soundPosition < request.sounds.size()) {
        const int slot = request.sounds[transfer.soundPosition];
        target_.completeBankTransferSlot(transfer, true,
                                         [&](Bank& bank) { empty(bank.sounds, slot); });
    } else if (transfer.performancePosition < request.performances.size()) {
        const int slot = request.performances[transfer.performancePosition];
        target_.completeBankTransferSlot(transfer, false,
                                         [&](Bank& bank) { empty(bank.performances, slot); });
    }
}

void SysexReceiver::onStatus() {
    if (word_ == 1 && target_.useHandshake()) target_.releaseSender(true);
    endMessage();
}

void SysexReceiver::finishDump(bool checksumOk) {
    body_.resize(length_);  // the last word may carry padding
    if (!checksumOk) {
        target_.alert(kSysexChecksumAlert);
        if (matched_.bank && product_.checksumErrorSkipsRequestSlot)
            target_.completeBankTransferSlot(matched_, matchedSound_, {});
        return;
    }
    // The copy a slot keeps ends in F7 whether or not the input had one after the checksum.
    raw_.push_back(kSysexEnd);

    if (!matched_.bank && !options_.targetBank) {
        if (shouldSyncIntoDeviceBanks()) syncIntoDeviceBanks();
        dispatchReceivedDump(target_, body_.data(), body_.size(), type_, kind_, y_, x_);
        return;
    }
    if (options_.targetBank) {
        storeIntoSlot(*options_.targetBank, x_);
        if (matched_.bank) target_.completeBankTransferSlot(matched_, matchedSound_, {});
        return;
    }
    // The slot is written only while the transfer still holds the list at this position: a
    // reply that comes after its time-out lands nowhere.
    target_.completeBankTransferSlot(matched_, matchedSound_,
                                     [this](Bank& bank) { storeIntoSlot(bank, matchedSlot_); });
}

bool SysexReceiver::shouldSyncIntoDeviceBanks() const {
    return options_.kindFilter == -1 && isSysexDumpType(type_) && kind_ >= kObjectSound &&
           kind_ <= kObjectDrumKit && product_.isUserBank != nullptr &&
           product_.isUserBank(objectBankProgram(kind_, x_, y_).bank) &&
           !(kind_ == kObjectPerformance && x_ == 0x7F && y_ == 0x7F) && target_.syncEditorDumps();
}

void SysexReceiver::syncIntoDeviceBanks() {
    Banks* banks = target_.deviceBanks();
    BankListPtr list;
    // Never waits: a busy store skips the copy (the model is updated all the same).
    if (!banks || !banks->tryGetList(deviceId_, list) || !list) return;
    const int number = objectBankProgram(kind_, x_, y_).bank;
    const auto bank = std::find_if(list->begin(), list->end(),
                                   [number](const Bank& b) { return b.number == number; });
    if (bank == list->end() || !banks->tryLock()) return;
    const bool stored = storeIntoSlot(*bank, x_);
    banks->unlock();
    if (stored) target_.deviceBanksChanged();
}

bool SysexReceiver::storeIntoSlot(Bank& bank, int slot) {
    if (slot < 0) return false;
    // The copy a slot keeps is the whole message, header first: its type, kind and address
    // bytes are rewritten below. (A dump's copy always starts at its F0; this holds the line
    // should a path ever reach here without one.)
    if (raw_.size() < kStoredMessageMinSize || raw_.front() != kSysexStart) return false;
    const auto index = static_cast<std::size_t>(slot);
    const auto number = static_cast<std::uint8_t>(bank.number);
    // A performance slot given as its X: the program inside the bank.
    const auto program =
        static_cast<std::size_t>(objectBankProgram(kObjectPerformance, slot, 0).program);

    if (type_ == kSysexLinkContainer) {
        std::vector<std::uint8_t>* data = nullptr;
        if (kind_ == kObjectSound && index < bank.sounds.size())
            data = &bank.sounds[index].data;
        else if (kind_ != kObjectSound && program < bank.performances.size())
            data = &bank.performances[program].data;
        // A container belongs to the dump before it; a slot without one keeps nothing, since
        // the bytes alone would be read back as a broken dump.
        if (!data || data->empty()) return false;
        data->insert(data->end(), raw_.begin(), raw_.end());
        return true;
    }

    if (kind_ == kObjectSound || kind_ == kObjectDrumKit) {
        if (index >= bank.sounds.size()) return false;
        std::optional<SoundDumpSummary> summary;
        if (kind_ == kObjectSound) summary = target_.readSoundSlot(body_.data(), body_.size());
        bool drumKit = false;
        if (!summary) {
            summary = target_.readDrumKitSlot(body_.data(), body_.size());
            drumKit = summary.has_value();
        }
        if (!summary) return false;
        BankSound& sound = bank.sounds[index];
        sound.data = raw_;
        sound.data[5] = kSysexDump;
        if (drumKit) sound.data[6] = kObjectDrumKit;
        sound.data[7] = static_cast<std::uint8_t>(slot & 0x7F);
        sound.data[8] = static_cast<std::uint8_t>(number & 0x7F);
        sound.bank = number;
        sound.prog = static_cast<std::uint8_t>(slot);
        sound.name = std::move(summary->name);
        sound.layers = summary->layers;
        sound.category = summary->category;
        sound.hasFX = summary->hasFX;
        sound.isDrumKit = summary->isDrumKit;
        return true;
    }

    // Performances, and whatever else the performance parser accepts (nothing else passes it).
    if (program >= bank.performances.size()) return false;
    std::optional<std::string> name = target_.readPerformanceSlot(body_.data(), body_.size());
    if (!name) return false;
    BankPerformance& performance = bank.performances[program];
    performance.data = raw_;
    performance.data[5] = kSysexDump;
    const SysexAddress address =
        objectAddress(kObjectPerformance, bank.number & 0x7F, static_cast<int>(program));
    performance.data[7] = address.x;
    performance.data[8] = address.y;
    performance.bank = number;
    performance.prog = static_cast<std::uint8_t>(program);
    performance.name = std::move(*name);
    return true;
}
