/*
 * Builds a Plug in scratch mode.
 */
#include "rack/DummyPlug.h"

namespace tobrace {

// The ScratchModel overload skips readPreferences(), loadDefaultDumpFiles() and joinDevice().
DummyPlug::DummyPlug() : Plug(nullptr, ScratchModel{}) {}

DummyPlug::~DummyPlug() = default;

}  // namespace tobrace
