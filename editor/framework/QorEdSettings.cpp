// The settings pages: the setup page's rows by control type, the settings panel and the
// settings window. Until they are built the setup page stays empty.

#include "editor/framework/Elements.h"
#include "editor/framework/QorEd.h"

void QorEd::buildSetupPage() {}
float QorEd::getSetupPageHeight(nPage*) {
    return 0.0f;
}

CView* ElementFactory::makeSetupWindow(const ElementArgs&) {
    return nullptr;
}
CView* ElementFactory::makePreferences(const ElementArgs&) {
    return nullptr;
}
