#pragma once
// What the layout tests of either product use to walk an opened editor's views.

#include <string>
#include <vector>

#include "kit/gui/CControl.h"
#include "kit/gui/CViewContainer.h"
#include "widgets/base/iControlWrapper.h"

namespace pagestest {

// Every view below a container, depth first.
inline void collect(CViewContainer* container, std::vector<CView*>& views) {
    for (int i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        views.push_back(view);
        if (auto* inner = dynamic_cast<CViewContainer*>(view)) collect(inner, views);
    }
}

// The view's rectangle in frame coordinates.
inline CRect frameRect(const CView* view) {
    const CRect local = view->getViewSize();
    CPoint topLeft(local.left, local.top);
    view->localToFrame(topLeft);
    return CRect(topLeft.x, topLeft.y, topLeft.x + local.getWidth(), topLeft.y + local.getHeight());
}

inline std::string describe(const CRect& r) {
    return "(" + std::to_string(int(r.left)) + ", " + std::to_string(int(r.top)) + ")-(" +
           std::to_string(int(r.right)) + ", " + std::to_string(int(r.bottom)) + ")";
}

// The control as T, or the object it wraps (containers and pages are registered through a
// wrapper); null when neither is a T.
template <typename T>
T* unwrapped(CControl* control) {
    if (auto* typed = dynamic_cast<T*>(control)) return typed;
    if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
        return dynamic_cast<T*>(wrapper->getWrappedControl());
    return nullptr;
}

}  // namespace pagestest
