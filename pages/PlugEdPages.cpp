// Page, selection and view commands of the central handler.

#include "pages/PlugEd.h"

namespace tobrace {

bool PlugEd::pageCommand(CControl*, std::int32_t, float) {
    return false;
}

}  // namespace tobrace
