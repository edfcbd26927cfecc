// Tooltip boxes of the framework's element set. Both start hidden with no tag; the editor's idle
// cycle places, fills and shows them, so each is recorded in the editor as it is built.

#include "framework/Elements.h"
#include "framework/QorEd.h"
#include "widgets/MouseoverTooltip.h"
#include "widgets/SliderTooltip.h"

CView* ElementFactory::makeMouseoverTooltip(const ElementArgs& element) {
    auto* box = new MouseoverTooltip(element.rect, element.listener, element.editor, tooltipFont());
    recordMouseoverTooltip(*element.editor, box);
    return box;
}
CView* ElementFactory::makeSliderTooltip(const ElementArgs& element) {
    auto* box = new SliderTooltip(element.rect, element.listener, element.editor, tooltipFont());
    recordSliderTooltip(*element.editor, box);
    return box;
}
