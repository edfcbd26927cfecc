// Tooltip boxes of the framework's element set.

#include "editor/framework/Elements.h"

CView* ElementFactory::makeMouseoverTooltip(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makeSliderTooltip(const ElementArgs&) {
    return nullptr;
}
