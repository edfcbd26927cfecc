#pragma once
// Cuts a stream of MIDI bytes, as it arrives in events of any size, into whole SysEx messages
// (F0 ... F7). Real-time bytes (F8-FF) inside a message are skipped, as MIDI allows them there;
// any other status byte ends a message unfinished, and it is dropped. A message longer than the
// limit is dropped too, so that a stream without F7 cannot grow memory without end. Bytes
// outside a message (channel messages and their data) are not looked at.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/SysexCodec.h"

namespace synthsim {

class SysexAssembler {
public:
    static constexpr std::size_t kDefaultLimit = 64 * 1024;
    explicit SysexAssembler(std::size_t limit = kDefaultLimit) : limit_(limit) {}

    // Appends every message completed by these bytes to `messages`.
    void feed(const std::uint8_t* data, std::size_t size, std::vector<SysexBytes>& messages);
    // Messages dropped so far: cut short, or longer than the limit.
    std::size_t dropped() const { return dropped_; }

private:
    std::size_t limit_;
    SysexBytes partial_;
    bool inMessage_ = false;
    std::size_t dropped_ = 0;
};

}  // namespace synthsim
