#pragma once
// The keyboard's editor factory (see DeviceEditorFactory.h).

#include "device/DeviceEditorFactory.h"

namespace parlune {
class Plug;
std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out);
}  // namespace parlune
