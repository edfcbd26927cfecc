// Dump requests and sends, and the .syx file commands of the central handler.

#include "pages/PlugEd.h"

namespace tobrace {

bool PlugEd::fileCommand(CControl*, std::int32_t, float) {
    return false;
}

}  // namespace tobrace
