#include "support/HeadlessEditor.h"

#include <utility>

HeadlessEditor::HeadlessEditor(AudioEffect* effect, platform::MidiIn* in, platform::MidiOut* out,
                               PortOpener openPort)
    : DeviceEditor(effect, in, out), openPort_(std::move(openPort)) {}

HeadlessEditor::~HeadlessEditor() = default;

void HeadlessEditor::openDevicePort(std::int32_t index, const char* name, bool input) {
    if (openPort_) openPort_(index, name, input);
}
