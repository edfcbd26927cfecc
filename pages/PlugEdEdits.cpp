// The central handler: every control of every page reports its edits here.

#include "kit/gui/CControl.h"
#include "pages/PlugEd.h"

namespace tobrace {

void PlugEd::valueChanged(CControl* control) {
    if (!control) return;
    if (!runCommand(control, control->getTag(), control->getValue())) QorEd::valueChanged(control);
}

bool PlugEd::runCommand(CControl* control, std::int32_t tag, float value) {
    return pageCommand(control, tag, value) || copyLinkCommand(control, tag, value) ||
           fileCommand(control, tag, value) || bankCommand(control, tag, value) ||
           soundMenuCommand(control, tag, value);
}

}  // namespace tobrace
