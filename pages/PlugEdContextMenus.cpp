// Modifier and right clicks on the rack's parameters: the link toggle, the parameter context
// menus (copy, link, MIDI learn) and the copy-target submenu whose choices the copy commands
// read.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "device/MIDIMap.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "device/RackParams.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "pages/PlugEd.h"
#include "widgets/base/nCanMIDILearn.h"

namespace tobrace {
namespace {

// Columns without a context menu or link toggle: a part's bank, program and enable switch, a
// layer's use and enable switches.
bool excludedPartColumn(std::int32_t column) {
    // Columns count from the part's first id, so one comparison serves the same parameter of every
    // part.
    return column == kPart1Bank - kPart1MIDIChan || column == kPart1Prog - kPart1MIDIChan ||
           column == kPart1Enable - kPart1MIDIChan;
}
bool excludedLayerColumn(std::int32_t column) {
    return column == kLayer1UseLayer - kLayer1UseLayer || column == kLayer1Enable - kLayer1UseLayer;
}

bool isControllerTag(std::int32_t tag) {
    // The range is inclusive at both ends. A right click on one of these is recorded in
    // contextParam but opens no menu.
    return tag >= kPitchBend && tag <= kCtrl4;
}
bool isInsertFXTag(std::int32_t tag) {
    // One inclusive run covers both the IFX and the SIFX ids.
    return tag >= kIFXAlgo1Param1 && tag <= kSIFXAlgo40Param32;
}

// Adds submenu under title; the entry keeps it.
void addSubmenu(COptionMenu& menu, COptionMenu* submenu, const char* title) {
    // The entry must exist before forget gives up the builder's reference; in the other order the
    // submenu could be destroyed before the menu holds it.
    menu.addEntry(submenu, title);
    submenu->forget();
}

}  // namespace

// With a channel mode other than 0, one controller assignment serves the same column of all parts,
// so the lowest part that already has a controller supplies the id. If only part index 2 has one,
// a click on part index 5 returns part 2's id; with no assignment the clicked id comes back.
std::int32_t PlugEd::partLearnId(std::int32_t id) const {
    const MIDIMap* map = midiMap();
    if (!rackPlug || !map || rackPlug->getPartParamCCChannelMode() == 0) return id;
    const std::int32_t column = kPartParams.columnOf(id);
    for (std::int32_t part = 0; part < kParts; ++part) {
        const std::int32_t other = kPartParams.idOf(part, column);
        if (other >= 0 && map->findController(other) != -1) return other;
    }
    return id;
}

// Searches all kLayers layers, not just those the sound uses, and the lowest layer with a
// controller wins, as in partLearnId.
std::int32_t PlugEd::layerLearnId(std::int32_t id) const {
    const MIDIMap* map = midiMap();
    if (!rackPlug || !map || !rackPlug->isLayerParamCCChannelLayerNum()) return id;
    const std::int32_t column = kLayerParams.columnOf(id);
    for (std::int32_t layer = 0; layer < kLayers; ++layer) {
        const std::int32_t other = kLayerParams.idOf(layer, column);
        if (other >= 0 && map->findController(other) != -1) return other;
    }
    return id;
}

std::int32_t PlugEd::controlModifierClicked(CControl* control, std::int32_t buttons) {
    if (!frame || isClosed() || !control) return 0;
    if (!rackPlug) return QorEd::controlModifierClicked(control, buttons);
    const std::int32_t id = control->getTag();

    // The link modifier toggles the link of a linkable part or layer parameter or a waveform.
    const std::int32_t linkKey = linkModifier.load();
    // The test for zero is needed because a key of 0 would match every click, turning each one
    // into a link toggle.
    if (linkKey != 0 && (buttons & linkKey) == linkKey) {
        const bool linkable =
            (kPartParams.contains(id) && !excludedPartColumn(kPartParams.columnOf(id))) ||
            (kLayerParams.contains(id) && !excludedLayerColumn(kLayerParams.columnOf(id))) ||
            isWaveformTag(id);
        if (linkable) {
            rackPlug->setParamLinked(id, !rackPlug->isParamLinked(id));
            linkDisplayChanged.testAndSet();
            return 1;
        }
    }

    const bool rightClick = (buttons & kRButton) != 0;
    // A left click with the Apple modifier counts as a right click.
    const bool appleClick = (buttons & (kLButton | kApple)) == (kLButton | kApple);
    if (!rightClick && !appleClick) return 0;
    // The copy and link commands run later, when an entry is chosen, and read the clicked
    // parameter from here.
    contextParam = id;
    // A section left over from a section menu would make the shared copy tags copy that whole
    // section instead of this one parameter.
    partSection = -1;
    layerSection = -1;
    if (isControllerTag(id)) return 0;
    const bool learnable = dynamic_cast<nCanMIDILearn*>(control) != nullptr;

    if (kPartParams.contains(id)) {
        if (!partParamMenu || excludedPartColumn(kPartParams.columnOf(id)))
            return QorEd::controlModifierClicked(control, buttons);
        const std::int32_t part = kPartParams.indexOf(id);
        partParamMenu->removeAllEntry();
        addSubmenu(*partParamMenu,
                   buildCopyTargetMenu(part, kPartParamCopyMenu, kPartParamCopySingleMenu, false),
                   "Copy");
        const bool linked = rackPlug->isParamLinked(id);
        // The command sets the opposite of this same flag, so the label and the action agree: a
        // linked parameter shows Unlink and is then set to false.
        const char* verb = linked ? "Unlink" : "Link";
        addLinkSubmenu(*partParamMenu, kPartParamLinkMenu, verb, "parts",
                       rackPlug->getPartLinkGroup(part), verb);
        menuTag = id;
        // contextMenu is not forgotten after it is added, unlike the copy submenu, because later
        // clicks use it again.
        if (learnable && contextMenu) {
            buildMidiLearnMenu(contextMenu, control, partLearnId(id));
            partParamMenu->addEntry(contextMenu, "MIDI learn");
        }
        popupContextMenu(partParamMenu);
        return 1;
    }

    const bool layerParam = kLayerParams.contains(id);
    // With a single layer there is no other layer to copy to or link with, so the click goes on to
    // the tests below.
    if ((layerParam || isWaveformTag(id)) && soundLayerCount() > 1) {
        if (!layerParamMenu || (layerParam && excludedLayerColumn(kLayerParams.columnOf(id))))
            return QorEd::controlModifierClicked(control, buttons);
        // Waveform tags run consecutively, one for each layer: kLayer1Waveform + 2 gives layer
        // index 2.
        const std::int32_t layer = layerParam ? kLayerParams.indexOf(id) : id - kLayer1Waveform;
        layerParamMenu->removeAllEntry();
        addSubmenu(*layerParamMenu,
                   buildCopyTargetMenu(layer, kLayerParamCopyMenu, kLayerParamCopySingleMenu, true),
                   "Copy");
        const bool linked = rackPlug->isParamLinked(id);
        const char* verb = linked ? "Unlink" : "Link";
        addLinkSubmenu(*layerParamMenu, kLayerParamLinkMenu, verb, "layers",
                       rackPlug->getLayerLinkGroup(layer), verb);
        // A waveform gets the copy and link entries but no MIDI learn.
        if (layerParam) {
            menuTag = id;
            if (learnable && contextMenu) {
                buildMidiLearnMenu(contextMenu, control, layerLearnId(id));
                layerParamMenu->addEntry(contextMenu, "MIDI learn");
            }
        }
        popupContextMenu(layerParamMenu);
        return 1;
    }

    if (isInsertFXTag(id) && contextMenu) {
        menuTag = id;
        const std::int32_t slot = mapInsertFXTagToParam(id);
        // A parameter past the 32 slots has nothing a controller could address.
        if (!learnable || slot < 0) return 0;
        buildMidiLearnMenu(contextMenu, control, slot);
        popupMidiLearnMenu(contextMenu);
        return 1;
    }

    return QorEd::controlModifierClicked(control, buttons);
}

}  // namespace tobrace
