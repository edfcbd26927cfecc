// The rack's own layout elements and the popup menus made after the build.

#include "pages/PlugEd.h"

namespace tobrace {

CView* PlugEd::createControl(const char* name, const CRect& rect, CControlListener* listener,
                             std::int32_t tag, CFrame* frame, const CPoint& offset,
                             const CPoint& handleOffset, char** attributes) {
    return QorEd::createControl(name, rect, listener, tag, frame, offset, handleOffset, attributes);
}

void PlugEd::afterBuild() {
    QorEd::afterBuild();
}

}  // namespace tobrace
