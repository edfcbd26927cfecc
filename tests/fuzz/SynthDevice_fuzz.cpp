// Feeds arbitrary bytes, cut into events of varying size, to the simulated synthesizer's input
// assembler and lets the device handle every message that comes out. Every answer must be one
// whole SysEx message of the device's own header.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/synthsim/SynthDevice.h"
#include "tools/synthsim/SysexAssembler.h"

namespace {

constexpr std::uint8_t kId = 0;

bool wellFormedAnswer(const SysexBytes& answer) {
    if (answer.size() < kSysexHeaderSize + 2 || answer.front() != kSysexStart ||
        answer.back() != kSysexEnd || answer[1] != kSysexManufacturer ||
        answer[2] != kSysexFamily || answer[4] != kId)
        return false;
    for (std::size_t i = 1; i + 1 < answer.size(); ++i)
        if (answer[i] & 0x80) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte sets the event size, so that messages also arrive in pieces.
    const std::size_t eventSize = 1 + data[0] % 64;
    synthsim::SysexAssembler assembler(4096);
    synthsim::SynthDevice device(kId);
    std::vector<SysexBytes> messages;
    for (std::size_t at = 1; at < size; at += eventSize) {
        // Exact-size copy, so that any read past the end is caught.
        const std::vector<std::uint8_t> event(data + at, data + std::min(size, at + eventSize));
        assembler.feed(event.data(), event.size(), messages);
    }
    for (const SysexBytes& message : messages) {
        if (message.size() > 4096) __builtin_trap();
        std::vector<SysexBytes> answers;
        device.handle(message.data(), message.size(), answers);
        for (const SysexBytes& answer : answers)
            if (!wellFormedAnswer(answer)) __builtin_trap();
    }
    return 0;
}
