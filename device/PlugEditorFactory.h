#pragma once
// Where each product's model gets its editor. Every program that builds a model links exactly
// one definition for that product (the real editor, a stand-in or a headless test editor); a
// program that links none does not link at all, so nothing is chosen at run time.

#include <memory>

class DeviceEditor;

namespace platform {
class MidiIn;
class MidiOut;
}  // namespace platform

namespace tobrace {
class Plug;

// The rack's editor of `plug`, whose device ports are `in` and `out` (null for none). Called
// once, from the model's constructor; the model owns the editor as its effect editor.
std::unique_ptr<DeviceEditor> createPlugEditor(Plug& plug, platform::MidiIn* in,
                                               platform::MidiOut* out);
}  // namespace tobrace
