// Feeds arbitrary bytes to the keyboard model's SysEx receiver, read with every kind filter,
// into the model or into a target bank. Nothing may crash or hang, and every slot the bytes
// filled holds a whole message (F0 first, F7 last) and a summary a parser accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "keyboard/ParlunePlug.h"
#include "keyboard/ParluneReceive.h"
#include "keyboard/ParluneSysex.h"

namespace {

parlune::DummyPlug& model() {
    static parlune::DummyPlug plug;
    return plug;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    // -1, 0, 1, 3 (and 2, which the keyboard has no object of).
    const int kind = (mode & 0x07) < 5 ? (mode & 0x07) - 1 : -1;
    Bank bank(2, "RAM002");
    Bank* target = (mode & 0x08) ? &bank : nullptr;
    const int programOverride = (mode & 0x10) ? 100 : -1;
    model().receiveSysex(data + 1, size - 1, kind, target, programOverride);

    for (const BankSound& slot : bank.sounds) {
        if (slot.data.empty()) continue;
        if (slot.data.size() < 10 || slot.data.front() != 0xF0 || slot.data.back() != 0xF7)
            __builtin_trap();
        if (slot.isDrumKit != (slot.data[6] == kObjectDrumKit)) __builtin_trap();
        if (slot.category < 0 || slot.category >= kMaxFinderCategory) __builtin_trap();
        if (slot.layers < 0 || slot.layers > kSoundMaxLayers) __builtin_trap();
    }
    return 0;
}
