// The keyboard's MIDI: the receiver behind the SysEx of the MIDI paths.

#include "keyboard/ParlunePlug.h"

namespace parlune {

bool Plug::receiveDeviceSysex(const std::uint8_t* bytes, std::size_t size, std::int32_t) {
    // Every kind, into the model; true when it was a message of the device.
    return receiveSysex(bytes, size);
}

}  // namespace parlune
