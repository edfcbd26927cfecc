// The editor's part of the project state, the setup page's rows and the about panel.

#include "pages/PlugEd.h"

namespace tobrace {

void PlugEd::writeUiState(cJSON* document, bool /*isPreset*/) {
    QorEd::writeUiState(document);
}

void PlugEd::readUiState(const cJSON* document, bool /*isPreset*/) {
    if (!document) return;
    QorEd::readUiState(document);
}

void PlugEd::saveSubMenuState() {}

void PlugEd::applyUiPreferences() {
    QorEd::applyUiPreferences();
}

CView* PlugEd::buildSetupPage(std::int32_t n, const CRect& rowRect, CControlListener* listener,
                              std::int32_t tag, CViewContainer* container, float valueWidth) {
    return QorEd::buildSetupPage(n, rowRect, listener, tag, container, valueWidth);
}

float PlugEd::getSetupPageHeight(std::int32_t page) {
    return QorEd::getSetupPageHeight(page);
}

void PlugEd::buildAboutPanel(CViewContainer* /*panel*/, const CRect& /*rowRect*/) {}

void PlugEd::preferenceControlChanged(CControl* control) {
    QorEd::preferenceControlChanged(control);
}

void PlugEd::restoreWaveSubMenus(const cJSON* /*state*/) {}
void PlugEd::restoreSoundSubMenus(const cJSON* /*state*/) {}
void PlugEd::restoreDrumKeySoundSubMenus(const cJSON* /*state*/) {}

}  // namespace tobrace
