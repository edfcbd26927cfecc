// The framework's own elements and settings pages. Until they are built the editor makes no
// element of its own.

#include "editor/framework/QorEd.h"

CView* QorEd::createControl(const char*, const CRect&, CControlListener*, std::int32_t, CFrame*,
                            const CPoint&, const CPoint&, char**) {
    return nullptr;
}
void QorEd::buildSetupPage() {}
float QorEd::getSetupPageHeight(nPage*) {
    return 0.0f;
}
