/*
 * Creates the rack model's editor and forwards its port choices to the model. The model pointer
 * goes to the base class and is also kept here, where null makes openDevicePort do nothing.
 */
#include "device/standin/PlugEd.h"

#include "device/Plug.h"
#include "device/PlugEditorFactory.h"

namespace tobrace {

PlugEd::PlugEd(Plug* plug, platform::MidiIn* in, platform::MidiOut* out)
    : DeviceEditor(plug, in, out), plug_(plug) {}

PlugEd::~PlugEd() = default;

void PlugEd::openDevicePort(std::int32_t index, const char* name, bool input) {
    if (plug_) plug_->openMidiPort(index, name, input, false);
}

std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out) {
    return std::make_unique<PlugEd>(&plug, in, out);
}

}  // namespace tobrace
