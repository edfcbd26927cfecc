// The editor's idle (the refresh requests) and its edit gestures.

#include "pages/PlugEd.h"

namespace tobrace {

void PlugEd::doIdleStuff() {
    QorEd::doIdleStuff();
}

void PlugEd::beginEdit(std::int32_t tag) {
    QorEd::beginEdit(tag);
}

void PlugEd::endEdit(std::int32_t tag) {
    QorEd::endEdit(tag);
}

void PlugEd::selectFocusPartParam(std::int32_t /*tag*/) {}
void PlugEd::selectFocusLayerParam(std::int32_t /*tag*/) {}

void PlugEd::valueChanged(CControl* control) {
    QorEd::valueChanged(control);
}

}  // namespace tobrace
