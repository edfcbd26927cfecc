// Command groups not written yet: each answers that the tag is not one of its commands.

#include "keyboard/pages/PlugEd.h"

namespace parlune {

// clang-format off
bool PlugEd::pageCommand(CControl*, std::int32_t, float) { return false; }
bool PlugEd::copyLinkCommand(CControl*, std::int32_t, float) { return false; }
// clang-format on

}  // namespace parlune
