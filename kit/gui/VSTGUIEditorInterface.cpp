/*
 * Holds the process-wide knob mode in an atomic, circular at first; the default getKnobMode
 * answers from it.
 */
#include "kit/gui/VSTGUIEditorInterface.h"

#include <atomic>

namespace {
std::atomic<std::int32_t> knobMode{kCircularMode};
}

void setKnobModeGlobal(std::int32_t mode) { knobMode.store(mode); }
std::int32_t getKnobModeGlobal() { return knobMode.load(); }

std::int32_t VSTGUIEditorInterface::getKnobMode() const { return getKnobModeGlobal(); }
