#pragma once
// Where a product's model gets its editor: each product declares its createPlugEditor(plug, in,
// out), the editor of `plug` whose device ports are `in` and `out` (null for none), called once
// from the model's constructor; the model owns the editor as its effect editor. Every program
// that builds a product's model links exactly one definition for that product (the real editor,
// a stand-in or a headless test editor); a program that links none does not link at all, so
// nothing is chosen at run time.

#include <memory>

class DeviceEditor;

namespace platform {
class MidiIn;
class MidiOut;
}  // namespace platform
