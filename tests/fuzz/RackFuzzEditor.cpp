// The rack's editor factory for fuzz programs, which link no editor: a scratch model never
// calls it, so it makes none.

#include "device/DeviceEditor.h"
#include "rack/PlugEditorFactory.h"

namespace tobrace {

std::unique_ptr<DeviceEditor> createPlugEditor(Plug&, platform::MidiIn*, platform::MidiOut*) {
    return nullptr;
}

}  // namespace tobrace
