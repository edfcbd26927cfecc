#pragma once
// Where the keyboard's model gets its editor. Every program that builds a keyboard model links
// exactly one definition (the real editor or a headless test editor); a program that links none
// does not link at all, so nothing is chosen at run time.

#include <memory>

class DeviceEditor;

namespace platform {
class MidiIn;
class MidiOut;
}  // namespace platform

namespace parlune {
class Plug;

// The keyboard's editor of `plug`, whose device ports are `in` and `out` (null for none). Called
// once, from the model's constructor; the model owns the editor as its effect editor.
std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out);
}  // namespace parlune
