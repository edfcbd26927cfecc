/*
 * Turns the requests of a plug-in object into a log that tests can read, and sends back scripted
 * replies. A request enters through callback(), which picks the host object, and goes on to
 * answer(), which copies it into calls_ and then works out the reply. The event data is copied at
 * that moment because the caller's memory may be gone once the request returns. The log is shared
 * between plug-in threads and the test thread, so it is read and changed under lock_; the reply
 * fields are read without it.
 */
#include "support/FakeHost.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>

namespace testsupport {

namespace {

// The fallback target of callback(). It is atomic because a plug-in thread may read it while a
// test thread creates or destroys a host.
std::atomic<FakeHost*> newestHost{nullptr};

std::string numberText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Makes a copy that owns its bytes. The type decides which record the common head is reinterpreted
// as, so type has to be right before any other field is read.
RecordedEvent copyEvent(const VstEvent& event) {
    RecordedEvent copy;
    copy.type = event.type;
    copy.deltaFrames = event.deltaFrames;
    copy.flags = event.flags;
    if (event.type == kVstMidiType) {
        const auto& midi = reinterpret_cast<const VstMidiEvent&>(event);
        copy.bytes.assign(midi.midiData, midi.midiData + 4);
        copy.reserved1 = midi.reserved1;
        copy.reserved2 = midi.reserved2;
    } else if (event.type == kVstSysExType) {
        const auto& sysex = reinterpret_cast<const VstMidiSysexEvent&>(event);
        // A null dump or a length of zero or less leaves bytes empty but still records the event.
        if (sysex.sysexDump && sysex.dumpBytes > 0)
            copy.bytes.assign(sysex.sysexDump, sysex.sysexDump + sysex.dumpBytes);
        copy.reserved1 = sysex.resvd1;
        copy.reserved2 = sysex.resvd2;
    } else {
        // Other kinds: whatever follows the common head, up to the record's stated size.
        const auto* raw = reinterpret_cast<const unsigned char*>(&event);
        const std::size_t head = offsetof(VstEvent, data);
        // A negative byteSize is raised to 0 before the cast, which would otherwise make it huge.
        // The clamp then keeps the end within the record: a stated size of 0 gives head and so no
        // bytes, and an oversized one stops at sizeof(VstEvent).
        const std::size_t size = std::clamp<std::size_t>(
            static_cast<std::size_t>(std::max(event.byteSize, 0)), head, sizeof(VstEvent));
        copy.bytes.assign(raw + head, raw + size);
    }
    return copy;
}

// The size comes from the request's value argument; zero or less counts as not given.
void writeText(const std::string& text, void* ptr, VstIntPtr size) {
    if (!ptr) return;
    const std::size_t room = size > 0 ? static_cast<std::size_t>(size) : 64;  // the usual buffer
    vstCopyText(static_cast<char*>(ptr), room, text.c_str());
}

}  // namespace

std::string HostCall::text() const {
    const std::string i = std::to_string(index);
    switch (opcode) {
        case audioMasterAutomate:
            return "automate " + i + " " + numberText(opt);
        case audioMasterVersion:
            return "version";
        case audioMasterWantMidi:
            return "wantMidi " + std::to_string(value);
        case audioMasterGetTime:
            return "getTime";
        case audioMasterProcessEvents:
            return "processEvents " + std::to_string(events.size());
        case audioMasterIOChanged:
            return "ioChanged";
        case audioMasterSizeWindow:
            return "sizeWindow " + i + " " + std::to_string(value);
        case audioMasterGetCurrentProcessLevel:
            return "processLevel";
        case audioMasterGetVendorString:
            return "vendorString";
        case audioMasterGetProductString:
            return "productString";
        case audioMasterVendorSpecific:
            // Another index leaves the switch and gets the general "opcode N I V" form.
            if (index == fourCharCode('p', 'r', 'c', 'h')) return "prch " + std::to_string(value);
            break;
        case audioMasterBeginEdit:
            return "beginEdit " + i;
        case audioMasterEndEdit:
            return "endEdit " + i;
        default:
            break;
    }
    return "opcode " + std::to_string(opcode) + " " + i + " " + std::to_string(value);
}

// The exchange makes this host the fallback and keeps the one it replaced, for the destructor to
// put back.
FakeHost::FakeHost(Kind kind) : kind_(kind), previous_(newestHost.exchange(this)) {}

FakeHost::~FakeHost() {
    FakeHost* expected = this;
    // Puts the earlier host back just when this one is still the fallback. If a newer host has
    // taken over, the exchange fails and newestHost stays as it is.
    newestHost.compare_exchange_strong(expected, previous_);
}

VstIntPtr FakeHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                             void* ptr, float opt) {
    // A record's user field must be null or point to a live FakeHost, since the cast checks
    // nothing.
    FakeHost* host =
        effect && effect->user ? static_cast<FakeHost*>(effect->user) : newestHost.load();
    return host ? host->answer(opcode, index, value, ptr, opt) : 0;
}

VstIntPtr FakeHost::answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // The record is completed before lock_ is taken, so the lock is held just for the append.
    HostCall call{opcode, index, value, opt, {}};
    if (opcode == audioMasterProcessEvents && ptr) {
        const auto* list = static_cast<const VstEvents*>(ptr);
        for (VstInt32 e = 0; e < list->numEvents; ++e)
            if (const VstEvent* event = vstEventAt(list, e))
                call.events.push_back(copyEvent(*event));
    }
    {
        std::lock_guard guard(lock_);
        calls_.push_back(std::move(call));
    }

    switch (opcode) {
        // Names are answered before the kind is looked at, so either kind of host can be given
        // one. An unset name returns 0 and leaves the buffer untouched.
        case audioMasterGetVendorString:
            if (!vendorString) return 0;
            writeText(*vendorString, ptr, value);
            return 1;
        case audioMasterGetProductString:
            if (!productString) return 0;
            writeText(*productString, ptr, value);
            return 1;
        default:
            break;
    }
    if (kind_ == Kind::Standalone) {
        if (opcode == audioMasterVersion) return 2048;
        if (opcode == audioMasterProcessEvents) return 1;
        return 0;
    }
    if (opcode == audioMasterGetCurrentProcessLevel)
        return offline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
    // Hands out the address of the member itself, so the pointer is valid as long as this host
    // lives.
    if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&timeInfo);
    return 0;
}

std::vector<HostCall> FakeHost::calls() const {
    std::lock_guard guard(lock_);
    return calls_;
}

std::vector<std::string> FakeHost::trace() const {
    std::vector<std::string> out;
    // calls() returns a copy, so the texts are built without holding lock_.
    for (const HostCall& call : calls()) out.push_back(call.text());
    return out;
}

std::vector<std::string> FakeHost::trace(VstInt32 opcode) const {
    std::vector<std::string> out;
    for (const HostCall& call : calls())
        if (call.opcode == opcode) out.push_back(call.text());
    return out;
}

void FakeHost::clear() {
    std::lock_guard guard(lock_);
    calls_.clear();
}

// Copying and clearing happen under one lock, so no request can slip in between and get lost. The
// whole log goes, including requests with other opcodes, so take any trace() first.
std::vector<RecordedEvent> FakeHost::takeProcessedEvents() {
    std::lock_guard guard(lock_);
    std::vector<RecordedEvent> events;
    for (const HostCall& call : calls_)
        if (call.opcode == audioMasterProcessEvents)
            events.insert(events.end(), call.events.begin(), call.events.end());
    calls_.clear();
    return events;
}

}  // namespace testsupport
