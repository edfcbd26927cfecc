// The editor's UI settings (modifier masks, wheel, hidden pointer, slider tooltips), its window
// state in the state document, zoom and the free resize.

#include "editor/framework/QorEd.h"

void QorEd::applyUiPreferences() {}
void QorEd::writeUiState(cJSON*) {}
void QorEd::readUiState(const cJSON*) {}
float QorEd::clampZoom() { return 1.0f; }
CRect QorEd::getMonitorRect(CFrame*) { return CRect(); }
void QorEd::setZoom(float) {}
float QorEd::getZoom() { return 1.0f; }
void QorEd::freeResize() {}
