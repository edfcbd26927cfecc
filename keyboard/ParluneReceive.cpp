// The keyboard's SysEx receiver and the dispatcher of received dumps. Placeholders until the
// protocol code lands: nothing is read.

#include "keyboard/ParlunePlug.h"

namespace parlune {

bool Plug::receiveSysex(const std::uint8_t*, std::size_t, int, Bank*, int) {
    return false;
}

void Plug::dispatchReceivedDump(const std::uint8_t*, std::size_t, int, int, int, int) {}

int Plug::importSoundBankRecord(const std::uint8_t*, std::size_t, int) {
    return -1;
}

}  // namespace parlune
