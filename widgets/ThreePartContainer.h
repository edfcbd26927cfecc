#pragma once
// A container built with three views that it adds to itself only when it is attached to a
// parent (so they join the tree with their frame known). Until then it owns them.

#include <array>

#include "kit/gui/CViewContainer.h"

class ThreePartContainer : public CViewContainer {
public:
    // Takes the three views (any may be null).
    ThreePartContainer(const CRect& size, CFrame* frame, CView* first, CView* second, CView* third);
    // Deletes the held views that never became children.
    ~ThreePartContainer() override;

    // The container's attach, then the held views as children in their order.
    bool attached(CView* parent) override;

private:
    std::array<CView*, 3> held;
};
