#pragma once
// Opening a table's menu where the user clicked: the menu is placed into the container for the
// pop-up only, so that the kit opens it at the point and it reports the choice to its own
// listener; the caller keeps owning the menu.

#include "kit/gui/CView.h"

class COptionMenu;
class CViewContainer;

// `point` is in the container's parent's coordinates and is made relative to the container (the
// caller's point changes). Answers the menu's press result; not handled (2) without a container
// or a menu, or when the menu already sits in a container and so cannot be placed.
CMouseEventResult popupMenuAt(CViewContainer* container, COptionMenu* menu, CPoint& point);
