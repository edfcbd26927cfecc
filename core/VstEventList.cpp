/*
 * Collects copies of events and presents them as one VstEvents block that no longer depends on the
 * caller's originals. addEvent checks an event, grows the storage when needed, copies the event
 * into the next record and puts attached bytes into a buffer the list owns. clear empties the list
 * but keeps records and buffers for reuse. A block pointer from getEvents holds until the list
 * grows or is released.
 */
#include "core/VstEventList.h"

#include <cstring>
#include <new>

namespace {

constexpr std::size_t kGrowStep = 32;

// Answers the next multiple of 32 strictly above n, for slots and payload bytes alike: 1 and 31
// give 32, while 32 gives 64.
std::size_t roundUp(std::size_t n) { return (n + kGrowStep) / kGrowStep * kGrowStep; }

std::size_t blockBytes(VstInt32 capacity) {
    return offsetof(VstEvents, events) + sizeof(VstEvent*) * static_cast<std::size_t>(capacity);
}

}  // namespace

VstEventList::~VstEventList() { releaseAll(); }

void VstEventList::releaseAll() {
    for (Payload& p : payloads_) delete[] p.data;
    for (Payload& p : pool_) delete[] p.data;
    payloads_.clear();
    pool_.clear();
    records_.clear();
    block_.reset();
    capacity_ = 0;
    count_ = 0;
}

VstEvent* VstEventList::record(VstInt32 index) const {
    return reinterpret_cast<VstEvent*>(records_[static_cast<std::size_t>(index)].get());
}

// Growth replaces only the block of pointers; existing records keep their addresses and contents,
// since the vector holds them through pointers.
bool VstEventList::ensureCapacity(VstInt32 n) {
    if (capacity_ >= n) return true;
    const auto newCapacity = static_cast<VstInt32>(roundUp(static_cast<std::size_t>(n)));
    try {
        std::unique_ptr<unsigned char[]> block(new unsigned char[blockBytes(newCapacity)]());
        records_.reserve(static_cast<std::size_t>(newCapacity));
        payloads_.resize(static_cast<std::size_t>(newCapacity));
        // Room for every buffer the list can own: a further one is added only when the pool is
        // empty, so clear() can push them all back without allocating.
        pool_.reserve(static_cast<std::size_t>(newCapacity));
        while (records_.size() < static_cast<std::size_t>(newCapacity)) {
            std::unique_ptr<unsigned char[]> r(new unsigned char[kRecordSize]());
            auto* e = reinterpret_cast<VstEvent*>(r.get());
            e->type = kVstMidiType;
            e->byteSize = sizeof(VstMidiEvent);
            records_.push_back(std::move(r));
        }
        auto* events = reinterpret_cast<VstEvents*>(block.get());
        events->numEvents = count_;
        events->reserved = 0;
        for (VstInt32 i = 0; i < newCapacity; ++i) vstEventSlot(events, i) = record(i);
        block_ = std::move(block);
        capacity_ = newCapacity;
        return true;
    } catch (const std::bad_alloc&) {
        // A failure part way leaves the vectors at differing sizes, so everything is dropped, the
        // events already held included.
        releaseAll();
        return false;
    }
}

char* VstEventList::copyPayload(VstInt32 index, const char* data, VstInt32 bytes) {
    if (bytes <= 0) return nullptr;
    const auto size = static_cast<std::size_t>(bytes);
    Payload p;
    if (!pool_.empty()) {
        p = pool_.back();
        pool_.pop_back();
    }
    // A pooled buffer that is too small is freed and replaced, not put back: 100 bytes then get a
    // new one of 128.
    if (p.size < size) {
        delete[] p.data;
        p = {};
        const std::size_t rounded = roundUp(size);
        p.data = new (std::nothrow) char[rounded];
        if (!p.data) return nullptr;
        p.size = rounded;
    }
    payloads_[static_cast<std::size_t>(index)] = p;
    std::memcpy(p.data, data, size);
    return p.data;
}

void VstEventList::addEvent(const VstEvent* event) {
    if (!event) return;
    const VstInt32 type = event->type;
    if (type != kVstMidiType && type != kVstSysExType && (type < 7 || type > 9)) return;
    const char* payload = nullptr;
    VstInt32 payloadBytes = 0;
    if (type == kVstSysExType) {
        const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(event);
        payload = s->sysexDump;
        payloadBytes = s->dumpBytes;
    } else if (type == 8) {
        const auto* d = reinterpret_cast<const VstDataEvent*>(event);
        payload = d->data;
        payloadBytes = d->byteCount;
    }
    // A length of 0 passes even with a null pointer; the event is then stored with no payload.
    if (payloadBytes < 0 || (payloadBytes > 0 && !payload)) return;
    if (!ensureCapacity(count_ + 1)) return;

    // Records from count_ on hold no payload: clear() hands every buffer back to the pool.
    const VstInt32 index = count_;
    VstEvent* target = record(index);
    switch (type) {
        case kVstMidiType:
            std::memcpy(target, event, sizeof(VstMidiEvent));
            target->byteSize = sizeof(VstMidiEvent);
            break;
        case 7:
            std::memcpy(target, event, sizeof(VstValueEvent));
            target->byteSize = 32;
            break;
        case 9:
            std::memcpy(target, event, sizeof(VstPairEvent));
            target->byteSize = 36;
            break;
        case kVstSysExType: {
            auto* s = reinterpret_cast<VstMidiSysexEvent*>(target);
            std::memcpy(s, event, sizeof(VstMidiSysexEvent));
            s->byteSize = sizeof(VstMidiSysexEvent);
            char* copy = copyPayload(index, payload, payloadBytes);
            // Replaces the caller's pointer that the copy above brought along. When no buffer
            // could be had, the event is still added, with a null pointer and length 0.
            s->sysexDump = copy;
            s->dumpBytes = copy ? payloadBytes : 0;
            break;
        }
        case 8: {
            auto* d = reinterpret_cast<VstDataEvent*>(target);
            std::memcpy(d, event, sizeof(VstDataEvent));
            d->byteSize = 32;
            char* copy = copyPayload(index, payload, payloadBytes);
            d->data = copy;
            d->byteCount = copy ? payloadBytes : 0;
            break;
        }
    }
    ++count_;
    reinterpret_cast<VstEvents*>(block_.get())->numEvents = count_;
}

void VstEventList::clear() {
    count_ = 0;
    if (block_) reinterpret_cast<VstEvents*>(block_.get())->numEvents = 0;
    for (Payload& p : payloads_) {
        if (p.data) pool_.push_back(p);
        p = {};
    }
}

VstEvents* VstEventList::getEvents() {
    // A list that never held an event still answers a block, with 32 slots and numEvents 0; null
    // comes back only when memory runs out.
    if (!block_ && !ensureCapacity(1)) return nullptr;
    return reinterpret_cast<VstEvents*>(block_.get());
}
