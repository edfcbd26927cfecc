#include "device/DeviceEditor.h"

#include <vector>

#include "device/DeviceMidiPorts.h"

DeviceEditor::DeviceEditor(AudioEffect* effect, platform::MidiIn* in, platform::MidiOut* out)
    : AEffEditor(effect),
      midiIn_(in),
      midiOut_(out),
      portNames_{DeviceMidiPorts::kHostPortName, DeviceMidiPorts::kHostPortName} {}

DeviceEditor::~DeviceEditor() = default;

void DeviceEditor::idle() {
    bankListsChanged.testAndClear();
    bankTableChanged.testAndClear();
    dumpReceived.testAndClear();
}

void DeviceEditor::setParameter(VstInt32 index, float value) {
    std::lock_guard hold(lock_);
    shown_[index] = value;
}

std::optional<float> DeviceEditor::shownValue(std::int32_t tag) const {
    std::lock_guard hold(lock_);
    const auto found = shown_.find(tag);
    if (found == shown_.end()) return std::nullopt;
    return found->second;
}

bool DeviceEditor::selectMidiPortMenu(bool input, const char* name) {
    if (!portMenusAttached_) return false;
    AtomicFlag& rebuilding = portMenuRebuilding[input ? 0 : 1];
    if (rebuilding.testAndSet() != 0) return false;
    std::vector<std::string> titles{DeviceMidiPorts::kHostPortName};
    if (platform::MidiPort* port = input ? static_cast<platform::MidiPort*>(midiIn_) : midiOut_) {
        const unsigned count = port->getPortCount();
        for (unsigned i = 0; i < count; ++i) titles.push_back(port->getPortName(i));
    }
    std::size_t entry = 0;
    for (std::size_t i = 0; name && i < titles.size() && entry == 0; ++i)
        if (titles[i] == name) entry = i;
    rebuilding.testAndClear();
    {
        std::lock_guard hold(lock_);
        portNames_[input ? 0 : 1] = titles[entry];
    }
    // The menu's choice: entry 0 is the host, entry n port n - 1.
    openDevicePort(static_cast<std::int32_t>(entry) - 1, entry == 0 ? "" : titles[entry].c_str(),
                   input);
    return true;
}

std::string DeviceEditor::midiPortName(bool input) const {
    std::lock_guard hold(lock_);
    return portNames_[input ? 0 : 1];
}
