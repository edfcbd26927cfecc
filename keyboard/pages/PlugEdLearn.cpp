// The keyboard's slot parameters of the insert-effect algorithm tags. The marks themselves are
// the shared page editor's: the keyboard has no parts, only the layer columns are addressed by
// channel, and the drum kit's and the sound's insert-effect blocks share the slot rule.

#include "keyboard/pages/PlugEd.h"

namespace parlune {

std::int32_t PlugEd::mapInsertFXTagToParam(std::int32_t tag) {
    return insertFXSlotParam(pageProfile(), tag);
}

}  // namespace parlune
