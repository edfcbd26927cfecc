// The framework's own elements, settings pages and presets. Until they are built the editor
// makes no element of its own and keeps no preset or snapshot.

#include "editor/framework/QorEd.h"

CView* QorEd::createControl(const char*, const CRect&, CControlListener*, std::int32_t, CFrame*,
                            const CPoint&, const CPoint&, char**) {
    return nullptr;
}
void QorEd::buildSetupPage() {}
float QorEd::getSetupPageHeight(nPage*) {
    return 0.0f;
}
const char* QorEd::getPresetBrowseFolder() {
    return "";
}
const char* QorEd::getPresetExtension() {
    return "";
}
const char* QorEd::getPresetTypeName() {
    return "";
}
void QorEd::fillPresetMenu(COptionMenu*, std::int32_t, const char*, const char*) {}
void QorEd::buildPresetMenu(COptionMenu*) {}
void QorEd::loadPresetFromMenu() {}
void QorEd::loadPreset(const char*, const char*, bool) {}
void QorEd::savePreset(const char*, const char*, bool) {}
void QorEd::restoreSnapshot(bool, bool) {}
