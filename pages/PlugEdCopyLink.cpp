// Copy, link, unlink and initialise commands of the central handler.

#include "pages/PlugEd.h"

namespace tobrace {

bool PlugEd::copyLinkCommand(CControl*, std::int32_t, float) {
    return false;
}

}  // namespace tobrace
