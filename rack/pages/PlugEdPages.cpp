// The rack's own page, selection and view commands of the central handler: the performance
// page and the part-edit sub-pages, the selected part, the part focus column and its menu and
// the link of the two insert effects. The layer page, selected layer, layer focus, menus, MIDI
// learn, resize and on-screen keyboard are the shared editor's (sharedPageCommand), as is the
// rule of a learnt controller for a layer column; the part column's rule is here.
//
// Most commands also set their tag on the plug-in object, so that every control bearing the tag
// follows. GUI thread only.

#include <algorithm>

#include "core/ValueCurve.h"
#include "faces/CTagUpdate.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "rack/pages/PlugEd.h"
#include "rack/pages/RackFocusParams.h"

namespace tobrace {

namespace {

// Entry i of a focus list, the index taken modulo the list's length.
template <std::size_t N>
std::int32_t focusListEntry(const std::int32_t (&list)[N], float value) {
    const auto n = static_cast<std::int32_t>(N);
    const std::int32_t i = ((truncToInt32(value) % n) + n) % n;
    return list[static_cast<std::size_t>(i)];
}

}  // namespace

bool PlugEd::pageCommand(CControl* control, std::int32_t tag, float value) {
    // The generic path with the value the editor took (a clamped selection shows as taken).
    const auto generic = [this](std::int32_t id, float v) {
        CTagUpdate update(id, v);
        QorEd::valueChanged(&update);
    };
    const auto direct = [this](std::int32_t id, float v) {
        if (plug) plug->setParameterAutomated(id, v);
    };
    const auto setFocusPart = [this](std::int32_t id) {
        if (id == focusPartParam) return;
        focusPartParam = id;
        focusPartChanged.testAndSet();
    };
    const std::int32_t n = truncToInt32(value);

    switch (tag) {
        case kGUIPerfPage:
            perfPage.store(n);
            updateKeyboardChannelPart();
            direct(tag, value);
            return true;
        case kGUISelectedPart: {
            const std::int32_t part = std::clamp(n, 0, kParts - 1);
            selectedPart.store(part);
            updateKeyboardChannelPart();
            if (kbdChanFollowsPart.load() && perfPage.load() == 1 && plug)
                plug->setParameterPlain(kKeyboardChan,
                                        plug->getParameterPlain(kPartParams.idOf(part, 0)), true);
            generic(tag, static_cast<float>(part));
            return true;
        }
        case kGUIFXParamsPage:
            fxParamsPage = n;
            direct(tag, value);
            return true;
        case kGUIFocusPartParamMenu:
            if (value != 0.0f) popupMidiLearnMenu(focusPartParamMenu);
            return true;
        case kFocusPartParamMenu:
            setFocusPart(focusListEntry(kFocusPartParams, value));
            return true;
        case kPartEnvPage:
            partEnvPage = n;
            direct(tag, value);
            return true;
        case kFocusPartParam:
            selectFocusPartParam(n);
            return true;
        case kGUILinkIFX:
            if (rackPlug) rackPlug->setInsertFXLinked(value != 0.0f, uiMode.load() == 1);
            QorEd::valueChanged(control);
            return true;
        default:
            return sharedPageCommand(control, tag, value);
    }
}

}  // namespace tobrace
