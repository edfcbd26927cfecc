// The keyboard's editor factory for fuzz targets, which link no editor: a scratch model never
// calls it, so it makes none.

#include "device/DeviceEditor.h"
#include "keyboard/ParluneEditorFactory.h"

namespace parlune {

std::unique_ptr<DeviceEditor> createPlugEditor(Plug&, platform::MidiIn*, platform::MidiOut*) {
    return nullptr;
}

}  // namespace parlune
