// Modifier and right clicks on the rack's part parameters: the part link toggle and the part
// parameter menu (copy, link, MIDI learn). The layers, waveforms and insert-effect parameters
// are the shared editor's (PageEditorContextMenus.cpp), which asks here first.

#include <cstdint>

#include "faces/nCanMIDILearn.h"
#include "kit/gui/COptionMenu.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "rack/pages/PlugEd.h"

namespace tobrace {
namespace {

// Part columns without a context menu or link toggle: a part's bank, program and enable
// switch.
bool excludedPartColumn(std::int32_t column) {
    return column == kPart1Bank - kPart1MIDIChan || column == kPart1Prog - kPart1MIDIChan ||
           column == kPart1Enable - kPart1MIDIChan;
}

}  // namespace

bool PlugEd::productLinkable(std::int32_t id) const {
    return kPartParams.contains(id) && !excludedPartColumn(kPartParams.columnOf(id));
}

bool PlugEd::productContextMenu(CControl* control, std::int32_t buttons, std::int32_t& answer) {
    partSection = -1;
    const std::int32_t id = control->getTag();
    if (!kPartParams.contains(id)) return false;
    if (!partParamMenu || excludedPartColumn(kPartParams.columnOf(id))) {
        answer = QorEd::controlModifierClicked(control, buttons);
        return true;
    }
    const std::int32_t part = kPartParams.indexOf(id);
    partParamMenu->removeAllEntry();
    addOwnedSubmenu(*partParamMenu,
                    buildCopyTargetMenu(part, kPartParamCopyMenu, kPartParamCopySingleMenu, false),
                    "Copy");
    const char* verb = rackPlug->isParamLinked(id) ? "Unlink" : "Link";
    addLinkSubmenu(*partParamMenu, kPartParamLinkMenu, verb, "parts",
                   rackPlug->getPartLinkGroup(part), verb);
    menuTag = id;
    if (dynamic_cast<nCanMIDILearn*>(control) && contextMenu) {
        const PageIdRun parts{kPartParams.first, kPartParams.stride, kPartParams.count};
        buildMidiLearnMenu(contextMenu, control,
                           columnLearnId(parts, rackPlug->getPartParamCCChannelMode() != 0, id));
        partParamMenu->addEntry(contextMenu, "MIDI learn");
    }
    popupContextMenu(partParamMenu);
    answer = 1;
    return true;
}

}  // namespace tobrace
