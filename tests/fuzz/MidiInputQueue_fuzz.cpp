// Feeds arbitrary pieces of MIDI input, as a port backend would hand them over, and checks that
// only well-framed messages within the size bound come out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/MidiInputQueue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    platform::MidiInputLimits limits;
    limits.maxMessageBytes = 2 + data[0];  // small, so that the bound is reached often
    limits.maxQueuedMessages = 64;
    limits.maxQueuedBytes = 4096;
    platform::MidiInputQueue queue(limits);

    // Each piece: one length byte, then that many bytes (cut short at the end of the input).
    std::size_t at = 1;
    std::vector<std::uint8_t> message;
    while (at < size) {
        const std::size_t length = data[at++];
        const std::size_t take = length < size - at ? length : size - at;
        queue.push(data + at, take);
        at += take;
        if (data[at - 1] & 1) continue;  // sometimes let messages pile up
        while (queue.pop(message)) {
            if (message.empty()) __builtin_trap();
            if (message.front() == 0xF0 &&
                (message.back() != 0xF7 || message.size() > limits.maxMessageBytes))
                __builtin_trap();
            if (message.front() < 0x80) __builtin_trap();
        }
    }
    while (queue.pop(message)) {
        if (message.size() > limits.maxQueuedBytes) __builtin_trap();
    }
    return 0;
}
