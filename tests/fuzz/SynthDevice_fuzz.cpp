// Feeds arbitrary bytes, cut into events of varying size, to the simulated synthesizer's input
// assembler and lets a device of every model (the rack, both keyboard model bytes) handle every
// message that comes out. Every answer must be one whole SysEx message of the device's own
// header, and whatever a device keeps it must give back whole when asked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/synthsim/SynthDevice.h"
#include "tools/synthsim/SysexAssembler.h"

namespace {

constexpr std::uint8_t kId = 0;

constexpr std::uint8_t kModels[] = {0, 1, 2};

bool wellFormedAnswer(const SysexBytes& answer, std::uint8_t model) {
    if (answer.size() < kSysexHeaderSize + 2 || answer.front() != kSysexStart ||
        answer.back() != kSysexEnd || answer[1] != kSysexManufacturer ||
        answer[2] != kSysexFamily || answer[3] != model || answer[4] != kId)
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
    std::vector<SysexBytes> messages;
    for (std::size_t at = 1; at < size; at += eventSize) {
        // Exact-size copy, so that any read past the end is caught.
        const std::vector<std::uint8_t> event(data + at, data + std::min(size, at + eventSize));
        assembler.feed(event.data(), event.size(), messages);
    }
    for (const SysexBytes& message : messages)
        if (message.size() > 4096) __builtin_trap();
    for (const std::uint8_t model : kModels) {
        synthsim::SynthDevice device(kId, model);
        for (const SysexBytes& message : messages) {
            std::vector<SysexBytes> answers;
            const synthsim::Outcome outcome =
                device.handle(message.data(), message.size(), answers);
            for (const SysexBytes& answer : answers)
                if (!wellFormedAnswer(answer, model)) __builtin_trap();
            // A stored dump reads back as the same dump, address and body alike.
            if (outcome == synthsim::Outcome::Stored) {
                DumpMessage stored;
                if (parseDumpMessage(message.data(), message.size(), stored) !=
                    DumpMessageError::None)
                    __builtin_trap();
                SysexBytes request;
                appendDumpRequest(request, {model, kId}, kSysexRequest, stored.address);
                answers.clear();
                device.handle(request.data(), request.size(), answers);
                SysexBytes again;
                appendDumpMessage(again, {model, kId}, stored.address, stored.body.data(),
                                  stored.body.size());
                if (answers.size() != 1 || answers[0] != again) __builtin_trap();
            }
        }
    }
    return 0;
}
