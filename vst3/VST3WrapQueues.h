#pragma once
// The component's two output queues: events the plug-in sent to the host, from any thread,
// waiting for the next process call (the only consumer).

#include <concurrentqueue.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/vst2/AEffect.h"

namespace Steinberg::Vst {

// One queued event: a copy of the plug-in's record and, for SysEx, of its bytes.
struct OutRecord {
    std::array<char, 48> raw{};     // VstMidiEvent, VstNoteRecord or VstMidiSysexEvent
    std::unique_ptr<char[]> bytes;  // SysEx bytes (dumpBytes of them), or null
};

struct OutputQueues {
    // Adds a record unless `limit` records already wait (then it is dropped); false when dropped.
    static bool push(moodycamel::ConcurrentQueue<OutRecord>& queue, std::atomic<int>& count,
                     int limit, OutRecord&& record) {
        if (count.fetch_add(1, std::memory_order_acq_rel) >= limit) {
            count.fetch_sub(1, std::memory_order_acq_rel);
            return false;
        }
        if (!queue.enqueue(std::move(record))) {
            count.fetch_sub(1, std::memory_order_acq_rel);
            return false;
        }
        return true;
    }
    static bool pop(moodycamel::ConcurrentQueue<OutRecord>& queue, std::atomic<int>& count,
                    OutRecord& record) {
        if (!queue.try_dequeue(record)) return false;
        count.fetch_sub(1, std::memory_order_acq_rel);
        return true;
    }

    moodycamel::ConcurrentQueue<OutRecord> midi;
    moodycamel::ConcurrentQueue<OutRecord> sysex;
    std::atomic<int> midiCount{0};
    std::atomic<int> sysexCount{0};
    // SysEx bytes handed to the host by the last process call; the host may read them until
    // that call has returned, so they are freed by the next one (or with the component).
    std::vector<std::unique_ptr<char[]>> handedOut;
};

}  // namespace Steinberg::Vst
