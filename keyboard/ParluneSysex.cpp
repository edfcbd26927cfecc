// The keyboard's SysEx messages and dumps. Placeholders until the protocol code lands: nothing
// is built.

#include "keyboard/ParlunePlug.h"

namespace parlune {

SysexHeader Plug::sysexHeader() const {
    const std::int32_t model = getModelByte();
    return {static_cast<std::uint8_t>(model == 4 ? 1 : model),
            static_cast<std::uint8_t>(getDeviceId() & 0x7F)};
}

bool Plug::buildMessage(SysexBytes&, int, int, int, int, std::int32_t) {
    return false;
}

bool Plug::sendMessage(int flag, int type, int kind, int bank, int program, std::int32_t id) {
    SysexBytes message;
    if (!buildMessage(message, type, kind, bank, program, id)) return false;
    return sendSysex(message, flag);
}

void Plug::buildSystemDump(SysexBytes& out) {
    out.clear();
}
void Plug::writeSystemChunk(SysexBytes&) {}
void Plug::buildDrumKitDump(SysexBytes&) {}
void Plug::buildSoundDump(SysexBytes&) {}
void Plug::buildSoundLinksMessage(SysexBytes&) {}
void Plug::buildSoundInsertFXMessages(SysexBytes&) {}
void Plug::buildDrumKitInsertFXMessages(SysexBytes&) {}

bool Plug::sendSystemDump() {
    return false;
}
bool Plug::sendDrumKitDump() {
    return false;
}
bool Plug::sendSoundDump() {
    return false;
}

}  // namespace parlune
