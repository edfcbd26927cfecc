#pragma once
// What the context-menu tests of either product use: the titles of a scripted pop-up's entries,
// the product's MIDI map emptied or given one assignment, the sound's layer count, and modifier
// clicks on a probe control of a tag.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/DevicePlug.h"
#include "device/MIDIMap.h"
#include "kit/gui/PopupMenu.h"
#include "pages/common/PageEditor.h"
#include "widgets/base/CTagUpdate.h"
#include "widgets/nKickButton.h"

namespace pagestest {

using Titles = std::vector<std::string>;

inline Titles titles(const std::vector<PopupEntry>& entries) {
    Titles out;
    for (const PopupEntry& e : entries) out.push_back(e.title);
    return out;
}

// No controller assigned, no learn armed.
inline void clearMidiMap(MIDIMap& map) {
    for (const std::int32_t id : map.table())
        if (id != -1) map.unlearn(id);
    map.setLearnTarget(-1);
}

inline void mapController(MIDIMap& map, std::int32_t controller, std::int32_t id) {
    map.setLearnTarget(id);
    ASSERT_TRUE(map.learn(controller));
}

inline void setSoundLayerCount(PageEditor& editor, std::int32_t layers) {
    DevicePlug& plug = *editor.getDevicePlug();
    const std::int32_t id = editor.getPageProfile().numLayersParam;
    plug.setParameter(id, plug.plainToNormalized(id, float(layers)));
}

// A modifier click on a control of the tag: learnable (a kick button with the learn face) or not.
inline std::int32_t probeClick(PageEditor& editor, std::int32_t tag, std::int32_t buttons,
                               bool learnable) {
    if (learnable) {
        nKickButton probe(CRect(0, 0, 10, 10), &editor, tag, 10.0f, nullptr);
        return editor.controlModifierClicked(&probe, buttons);
    }
    CTagUpdate probe(tag, 0.0f);
    return editor.controlModifierClicked(&probe, buttons);
}

// The entries of the pop-up a click opened after `before` were shown (none: null).
inline const std::vector<PopupEntry>* openedSince(const ScriptedPopupMenu& popups,
                                                  std::size_t before) {
    return popups.shown().size() > before ? &popups.shown().back().entries : nullptr;
}

}  // namespace pagestest
