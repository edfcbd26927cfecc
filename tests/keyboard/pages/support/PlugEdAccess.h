#pragma once
// The keyboard editor's members the tests reach (parlune::PlugEd names this struct its friend).
// One section per editor source file.

#include <cstdint>
#include <utility>
#include <vector>

#include "keyboard/pages/PlugEd.h"

class DrumKitTable;

namespace parlune {

struct PlugEdTestAccess {
    using E = PlugEd;

    // ---- PlugEdEdits.cpp --------------------------------------------------------------------
    static DrumKitTable*& drumKitTableRef(E& e) { return e.drumKitTable; }
    // A gesture as the editor's beginEdit leaves it: the ids it recorded start values of.
    static void recordGesture(E& e, std::int32_t tag, std::vector<std::int32_t> ids) {
        e.gestures[tag].ids = std::move(ids);
    }
    static void forgetGestures(E& e) { e.gestures.clear(); }
    // ---- end PlugEdEdits.cpp ----------------------------------------------------------------
};

}  // namespace parlune
