/*
 * Holds three views until attachment makes them children, with isChild deciding who deletes each
 * one.
 */
#include "widgets/ThreePartContainer.h"

ThreePartContainer::ThreePartContainer(const CRect& size, CFrame* frame, CView* first,
                                       CView* second, CView* third)
    : CViewContainer(size, frame), held{first, second, third} {}

ThreePartContainer::~ThreePartContainer() {
    for (CView*& view : held) {
        // The children are deleted with the container's children.
        if (view && !isChild(view)) delete view;
        view = nullptr;
    }
}

bool ThreePartContainer::attached(CView* parent) {
    CViewContainer::attached(parent);
    // Views that are already children are skipped, so attaching again adds none of them twice.
    for (CView* view : held)
        if (view && !isChild(view)) addView(view);
    return true;
}
