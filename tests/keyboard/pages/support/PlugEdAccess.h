#pragma once
// What the keyboard editor tests read and set of the editor's own members (views, menus, flags).

#include <cstdint>

#include "keyboard/pages/PlugEd.h"

namespace parlune {

struct PlugEdTestAccess {
    using E = PlugEd;

    // ---- PlugEdPages.cpp / PlugEdCopyLink.cpp ----
    static bool& setupShown(E& e) { return e.setupShown; }
    static std::int32_t uiMode(E& e) { return e.uiMode.load(); }
    // The value the editor queued for its controls of `tag` (the next idle shows it), if any.
    static bool queuedValue(E& e, std::int32_t tag, float& value) {
        const auto word = static_cast<std::size_t>(tag / 32);
        if ((e.valueDirty[word].load() & (1u << (tag % 32))) == 0) return false;
        value = e.valueCache[static_cast<std::size_t>(tag)].load();
        return true;
    }
    static void dropQueuedValue(E& e, std::int32_t tag) {
        e.valueDirty[static_cast<std::size_t>(tag / 32)].fetch_and(~(1u << (tag % 32)));
    }
    static std::int32_t& learnArmedTag(E& e) { return e.learnArmedTag; }
    static std::int32_t& learnMenuTag(E& e) { return e.menuTag; }
    static std::int32_t& learnMenuMode(E& e) { return e.learnMenuMode; }
    static std::int32_t& contextParam(E& e) { return e.contextParam; }
    static std::int32_t& layerSection(E& e) { return e.layerSection; }
    static DrumKitTable*& drumKitTable(E& e) { return e.drumKitTable; }
    // ---- end PlugEdPages.cpp / PlugEdCopyLink.cpp ----
};

}  // namespace parlune
