// The rack's createPlugEditor for the test programs whose rack models need no views: the
// headless editor with the rack editor's design size, opening the model's device ports when its
// port menus choose one.

#include "rack/Plug.h"
#include "rack/PlugEditorFactory.h"
#include "support/HeadlessEditor.h"

namespace tobrace {

std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out) {
    auto editor = std::make_unique<HeadlessEditor>(
        &plug, in, out, [&plug](std::int32_t index, const char* name, bool input) {
            plug.openMidiPort(index, name, input, false);
        });
    editor->setDesignRect(ERect{0, 0, 828, 1184});  // the rack editor's design size
    return editor;
}

}  // namespace tobrace
