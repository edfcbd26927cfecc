// The rack model's own MIDI ports for the SysEx traffic with the device (DeviceMidiPorts), tied
// to the editor's port menus and the SysEx sender, and the process call's part of them.

#include "device/DeviceEditor.h"
#include "device/Plug.h"

namespace tobrace {

void Plug::pollDevicePorts() {
    if (!devicePorts) return;
    devicePorts->runPortCheck();
    // Only whole SysEx messages are the device's; anything else from its port is not for us.
    devicePorts->pollInput([this](const std::vector<std::uint8_t>& message) {
        if (message.size() < 2 || message.front() != kSysexStart || message.back() != kSysexEnd)
            return;
        if (!(plugEd && plugEd->bankEditBusy.isSet())) {
            insideParser = true;
            receiveDeviceSysex(message.data(), message.size(), getMidiPortIndex(true));
            insideParser = false;
        }
        if (plugEd) plugEd->parserIdle.notify_all();
    });
}

}  // namespace tobrace
