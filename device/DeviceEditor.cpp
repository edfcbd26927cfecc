#include "device/DeviceEditor.h"

#include <vector>

#include "device/DeviceMidiPorts.h"
#include "platform/MidiPorts.h"

DeviceEditor::DeviceEditor(platform::MidiIn* in, platform::MidiOut* out)
    : midiIn_(in),
      midiOut_(out),
      portNames_{DeviceMidiPorts::kHostPortName, DeviceMidiPorts::kHostPortName} {}

DeviceEditor::~DeviceEditor() = default;

bool DeviceEditor::selectMidiPortMenu(bool input, const char* name) {
    if (!portMenusAttached_) return false;
    AtomicFlag& rebuilding = portMenuRebuilding[input ? 0 : 1];
    if (rebuilding.testAndSet() != 0) return false;
    std::vector<std::string> titles{DeviceMidiPorts::kHostPortName};
    // Without a name the host is chosen: no port is looked up (nor made, see DeviceMidiPorts).
    platform::MidiPort* port = input ? static_cast<platform::MidiPort*>(midiIn_) : midiOut_;
    if (port && name) {
        const std::vector<std::string> listed = port->getPortNames();
        titles.insert(titles.end(), listed.begin(), listed.end());
    }
    // The ports this process holds itself are not in the menus: a name of one finds "HOST".
    std::size_t entry = 0;
    for (std::size_t i = 1; name && i < titles.size() && entry == 0; ++i)
        if (titles[i] == name && !port->isOwnPort(titles[i])) entry = i;
    rebuilding.testAndClear();
    setMidiPortName(input, titles[entry]);
    // Entry 0 is the host, entry n port n - 1.
    openDevicePort(static_cast<std::int32_t>(entry) - 1, entry == 0 ? "" : titles[entry].c_str(),
                   input);
    // Refused (the port layer has told the user why): the traffic goes through the host.
    if (entry != 0 && !holdsDevicePort(input))
        setMidiPortName(input, DeviceMidiPorts::kHostPortName);
    return true;
}

bool DeviceEditor::holdsDevicePort(bool input) const {
    const platform::MidiPort* port = input ? static_cast<platform::MidiPort*>(midiIn_) : midiOut_;
    return port && port->isPortOpen();
}

void DeviceEditor::setMidiPortName(bool input, const std::string& name) {
    std::lock_guard hold(lock_);
    portNames_[input ? 0 : 1] = name;
}

std::string DeviceEditor::midiPortName(bool input) const {
    std::lock_guard hold(lock_);
    return portNames_[input ? 0 : 1];
}
