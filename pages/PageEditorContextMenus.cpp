// Modifier and right clicks on the parameters both products have: the link toggle of a layer
// parameter or waveform, the layer parameter's context menu (copy, link, MIDI learn) and the
// MIDI-learn menu of an insert-effect parameter's slot. A product's own objects (the rack's
// parts) come in through the hooks ahead of the layers.

#include <cstdint>

#include "device/DevicePlug.h"
#include "device/MIDIMap.h"
#include "editor/EditorGlobals.h"
#include "faces/nCanMIDILearn.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "pages/LayerColumns.h"
#include "pages/PageEditor.h"

namespace {

// The pitch-bend fader's tag and the five controller faders after it.
constexpr std::int32_t kControllerTags = 6;

}  // namespace

std::int32_t PageEditor::columnLearnId(const PageIdRun& run, bool byChannel,
                                       std::int32_t id) const {
    const MIDIMap* map = midiMap();
    if (!byChannel || !map || !run.contains(id)) return id;
    const std::int32_t column = run.column(id);
    for (std::int32_t object = 0; object < run.count; ++object) {
        const std::int32_t other = run.id(object, column);
        if (map->findController(other) != -1) return other;
    }
    return id;
}

std::int32_t PageEditor::controlModifierClicked(CControl* control, std::int32_t buttons) {
    if (!frame || isClosed() || !control) return 0;
    if (!devicePlug) return QorEd::controlModifierClicked(control, buttons);
    const std::int32_t id = control->getTag();
    const PageIdRun& layers = profile.layers;
    // A layer's use and enable switches have neither a menu nor a link.
    const bool layerParam = layers.contains(id);
    const bool linkableLayerParam = layerParam && layers.column(id) != kLayerColUseLayer &&
                                    layers.column(id) != kLayerColEnable;

    // The link modifier toggles the link of a linkable parameter or a waveform.
    const std::int32_t linkKey = linkModifier.load();
    if (linkKey != 0 && (buttons & linkKey) == linkKey &&
        (linkableLayerParam || isLayerWaveformTag(id) || productLinkable(id))) {
        devicePlug->setParamLinked(id, !devicePlug->isParamLinked(id));
        linkDisplayChanged.testAndSet();
        return 1;
    }

    const bool rightClick = (buttons & kRButton) != 0;
    const bool appleClick = (buttons & (kLButton | kApple)) == (kLButton | kApple);
    if (!rightClick && !appleClick) return 0;
    contextParam = id;
    layerSection = -1;
    std::int32_t answer = 0;
    if (productContextMenu(control, buttons, answer)) return answer;
    if (id >= profile.pitchBendTag && id < profile.pitchBendTag + kControllerTags) return 0;
    const bool learnable = dynamic_cast<nCanMIDILearn*>(control) != nullptr;

    if ((layerParam || isLayerWaveformTag(id)) && soundLayerCount() > 1) {
        if (!layerParamMenu || (layerParam && !linkableLayerParam))
            return QorEd::controlModifierClicked(control, buttons);
        const std::int32_t layer = layerParam ? layers.object(id) : id - profile.layerWaveform1;
        layerParamMenu->removeAllEntry();
        addOwnedSubmenu(*layerParamMenu,
                        buildCopyTargetMenu(layer, profile.layerParamCopyMenuTag,
                                            profile.layerParamCopySingleMenuTag, true),
                        "Copy");
        const char* verb = devicePlug->isParamLinked(id) ? "Unlink" : "Link";
        addLinkSubmenu(*layerParamMenu, profile.layerParamLinkMenuTag, verb, "layers",
                       devicePlug->getLayerLinkGroup(layer), verb);
        // A waveform is no controller target.
        if (layerParam) {
            menuTag = id;
            if (learnable && contextMenu) {
                buildMidiLearnMenu(
                    contextMenu, control,
                    columnLearnId(layers, devicePlug->isLayerParamCCChannelLayerNum(), id));
                layerParamMenu->addEntry(contextMenu, "MIDI learn");
            }
        }
        popupContextMenu(layerParamMenu);
        return 1;
    }

    if (profile.insertFXBlocks.contains(id) && contextMenu) {
        menuTag = id;
        const std::int32_t slot = insertFXSlotParam(profile, id);
        // A parameter past the 32 slots has nothing a controller could address.
        if (!learnable || slot < 0) return 0;
        buildMidiLearnMenu(contextMenu, control, slot);
        popupMidiLearnMenu(contextMenu);
        return 1;
    }

    return QorEd::controlModifierClicked(control, buttons);
}
