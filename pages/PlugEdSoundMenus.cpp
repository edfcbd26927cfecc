// The sound, waveform and drum-key menus of the central handler.

#include "pages/PlugEd.h"

namespace tobrace {

bool PlugEd::soundMenuCommand(CControl*, std::int32_t, float) {
    return false;
}

}  // namespace tobrace
