#include "tools/synthsim/SysexAssembler.h"

namespace synthsim {

void SysexAssembler::feed(const std::uint8_t* data, std::size_t size,
                          std::vector<SysexBytes>& messages) {
    if (data == nullptr) return;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (byte >= 0xF8) continue;  // real-time: may stand anywhere
        if (byte == kSysexStart) {
            if (inMessage_) ++dropped_;
            partial_.assign(1, byte);
            inMessage_ = true;
            continue;
        }
        if (!inMessage_) continue;
        if (byte == kSysexEnd) {
            partial_.push_back(byte);
            messages.push_back(std::move(partial_));
            partial_.clear();
            inMessage_ = false;
        } else if (byte & 0x80) {
            ++dropped_;  // another status byte: the message ended unfinished
            partial_.clear();
            inMessage_ = false;
        } else if (partial_.size() + 1 >= limit_) {
            ++dropped_;  // no room left for this byte and the F7
            partial_.clear();
            inMessage_ = false;
        } else {
            partial_.push_back(byte);
        }
    }
}

}  // namespace synthsim
