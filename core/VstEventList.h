#pragma once
// A growable VstEvents block for the host. Records are allocated once and reused; SysEx and
// data payloads are copied whole into owned buffers that go back to a pool on clear(), so a
// steady stream of events on the process thread allocates nothing once the list has grown.

#include "kit/vst2/AEffect.h"

#include <cstddef>
#include <memory>
#include <vector>

// The list's own event kinds beside MIDI (1) and SysEx (6).
struct VstValueEvent {  // type 7
    VstInt32 type, byteSize, deltaFrames, flags;
    VstInt32 values[3];
    char byte;
};
struct VstDataEvent {  // type 8: byteCount bytes at data
    VstInt32 type, byteSize, deltaFrames, flags;
    VstInt32 byteCount;
    char* data;
};
struct VstPairEvent {  // type 9
    VstInt32 type, byteSize, deltaFrames, flags;
    short shorts[2];
    VstInt32 values[4];
};

class VstEventList {
public:
    static constexpr VstInt32 kRecordSize = 48;  // the largest event kind

    VstEventList() = default;
    ~VstEventList();
    VstEventList(const VstEventList&) = delete;
    VstEventList& operator=(const VstEventList&) = delete;

    // Appends a copy. Null, unknown kinds, negative byte counts and missing payloads are
    // ignored; when memory runs out the event is dropped.
    void addEvent(const VstEvent* event);
    void clear();
    // The block for the host; valid until the next clear() or an addEvent() that grows the list.
    VstEvents* getEvents();

    VstInt32 numEvents() const { return count_; }
    VstInt32 capacity() const { return capacity_; }

private:
    struct Payload {
        char* data = nullptr;
        std::size_t size = 0;
    };
    bool ensureCapacity(VstInt32 n);
    void releaseAll();
    // Copies `bytes` bytes of data into a buffer that record `index` then holds (reused from the
    // pool when one is large enough); null when bytes is 0 or memory runs out.
    char* copyPayload(VstInt32 index, const char* data, VstInt32 bytes);
    VstEvent* record(VstInt32 index) const;

    VstInt32 capacity_ = 0;
    VstInt32 count_ = 0;
    std::unique_ptr<unsigned char[]> block_;  // VstEvents header and capacity_ pointers
    std::vector<std::unique_ptr<unsigned char[]>> records_;
    std::vector<Payload> payloads_;  // per record, the buffer it holds
    std::vector<Payload> pool_;
};

// VstDataEvent holds a pointer: 32 bytes in 64-bit programs, 24 in 32-bit ones.
static_assert(sizeof(VstValueEvent) == 32 && sizeof(VstDataEvent) == 16 + 2 * sizeof(void*) &&
              sizeof(VstPairEvent) == 36);
static_assert(sizeof(VstMidiSysexEvent) <= VstEventList::kRecordSize);
