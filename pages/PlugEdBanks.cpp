// The bank manager's commands of the central handler.

#include "pages/PlugEd.h"

namespace tobrace {

bool PlugEd::bankCommand(CControl*, std::int32_t, float) {
    return false;
}

}  // namespace tobrace
