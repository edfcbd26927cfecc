#pragma once
// The one place the GUI and host-side declarations spell an interface identifier: each interface
// carries `static constexpr TUID iid` built from the four words the public documentation gives.

#include "kit/vst3/Base.h"

#define QV_VST3_IID(l1, l2, l3, l4) QV_VST3_TUID(l1, l2, l3, l4)
