// MIDI learn: the shared context menu of parameter controls and the learn highlights.

#include "editor/framework/QorEd.h"

std::int32_t QorEd::controlModifierClicked(CControl*, std::int32_t) { return 0; }
void QorEd::collectLearnableControls(std::int32_t) {}
void QorEd::setLearnState(bool) {}
void QorEd::refreshLearnMarks() {}
void QorEd::buildMidiLearnMenu(COptionMenu*, CControl*, std::int32_t) {}
std::int32_t QorEd::popupMidiLearnMenu(COptionMenu*) { return 2; }
void QorEd::midiLearnMenuChosen(float) {}
