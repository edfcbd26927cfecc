// The MIDI-learn marks of the rack's parameter layout.

#include "pages/PlugEd.h"

namespace tobrace {

void PlugEd::refreshLearnMarks() {
    QorEd::refreshLearnMarks();
}

void PlugEd::collectLearnableControls(std::int32_t tag) {
    QorEd::collectLearnableControls(tag);
}

std::int32_t PlugEd::mapInsertFXTagToParam(std::int32_t tag) {
    return tag;
}

}  // namespace tobrace
