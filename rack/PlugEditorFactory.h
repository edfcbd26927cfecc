#pragma once
// The rack's editor factory (see DeviceEditorFactory.h).

#include "device/DeviceEditorFactory.h"

namespace tobrace {
class Plug;
std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out);
}  // namespace tobrace
