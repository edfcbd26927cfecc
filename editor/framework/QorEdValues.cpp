// Values in and out of the framework editor: control edits, the preference tags, the shown
// values and the idle cycle.

#include "editor/framework/QorEd.h"

void QorEd::valueChanged(CControl*) {}
void QorEd::showParameterValue(std::int32_t, float) {}
void QorEd::getParameterDisplayText(std::int32_t tag, char* text, std::size_t size,
                                    std::int32_t context, std::int32_t precision) {
    VGEditor::getParameterDisplayText(tag, text, size, context, precision);
}
float QorEd::getParameter(std::int32_t tag) { return VGEditor::getParameter(tag); }
void QorEd::setParameterFromText(std::int32_t tag, const char* text) {
    VGEditor::setParameterFromText(tag, text);
}
void QorEd::preferenceControlChanged(CControl*) {}
void QorEd::setPreferenceValue(std::int32_t, float) {}
std::int32_t QorEd::preferenceIndex(std::int32_t) const { return -1; }
void QorEd::doIdleStuff() {}
void QorEd::updateUndoButtons() {}
