// The keyboard's createPlugEditor for the test programs that build keyboard models: the headless
// editor, opening the model's device ports when its port menus choose one.

#include "keyboard/ParluneEditorFactory.h"
#include "keyboard/ParlunePlug.h"
#include "support/HeadlessEditor.h"

namespace parlune {

std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out) {
    return std::make_unique<HeadlessEditor>(
        &plug, in, out, [&plug](std::int32_t index, const char* name, bool input) {
            plug.openMidiPort(index, name, input, false);
        });
}

}  // namespace parlune
