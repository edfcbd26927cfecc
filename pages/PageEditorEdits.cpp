// The central handler: every control of every page reports its edits here (GUI thread).
//
// The handler turns a control's (tag, value) into device values: the layer mute, solo and link
// switches, the layer and drum-key parameters with whatever moves along with them, the effect and
// insert-effect parameters, the controllers and on-screen keys, and the System parameters. A
// product's own rules come first (the rack's parts); what is left goes to the product's commands,
// and a tag none of them names to the framework's path.
//
// The order of the tests matters: the tag ranges overlap (the link switches, for one, fall
// through to the commands while no focus parameter is chosen).

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/ValueCurve.h"
#include "device/DevicePlug.h"
#include "device/InsertFX.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CControl.h"
#include "pages/PageEditor.h"
#include "tables/DrumKitTable.h"

namespace {

// Columns of the layers (both products lay their layers out alike) and of the drum keys.
constexpr std::int32_t kLayerEnableColumn = 1;
constexpr std::int32_t kDrumKeyFXBusColumn = 5;

// Plain values of a layer's enable switch.
constexpr float kEnableOn = 1.0f;
constexpr float kEnableMuted = 2.0f;
constexpr float kEnableSolo = 3.0f;

// Layer columns whose controls carry plain values: the menus and switches (trigger, voice and
// glide modes, filter link, waveform direction, pitch-bend and sustain enables, LFO retrigger,
// enable, key tracking, the modulation sources, filter mode and keyboard tracking, waveform shift
// mode, roll-off mode, noise sync, the envelope modes and velocity curves, LFO wave and
// timebase).
constexpr std::int32_t kPlainLayerColumns[] = {
    1,  5,  15, 16, 21, 22, 25, 26, 29, 31, 35,  37,  39,  41,  43,  45,
    47, 51, 53, 54, 55, 69, 70, 84, 85, 99, 100, 101, 106, 108, 110, 111,
};

// Insert-effect parameter kinds shown as menus or two-state buttons: their controls carry plain
// values.
constexpr std::int32_t kPlainInsertFXKinds[] = {14, 18, 19, 20, 21, 23, 24, 27, 28, 29, 33};

// The controllers after the pitch bend: modulation wheel and controls 1-4.
constexpr std::int32_t kWheelControllers = 5;
constexpr std::int32_t kNotes = 128;

template <typename List>
bool listed(const List& list, std::int32_t value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

bool inRuns(std::span<const PageIdRun> runs, std::int32_t id) {
    return std::any_of(runs.begin(), runs.end(),
                       [id](const PageIdRun& run) { return run.contains(id); });
}

// A control position 0..1 as a controller value: the lower half spreads over 0..centre, the upper
// half over centre..top (so the middle of the travel is exactly the centre value).
std::int32_t controllerValue(float position, double centre, double top) {
    const double v = position;
    return truncToInt32(v <= 0.5 ? v * 2.0 * centre : (2.0 * v - 1.0) * (top - centre) + centre);
}

}  // namespace

void PageEditor::valueChanged(CControl* control) {
    if (!control) return;
    if (plug) plug->stateModified.store(1);
    const std::int32_t tag = control->getTag();
    const float value = control->getValue();

    if (!devicePlug) {
        if (!runCommand(control, tag, value)) genericEdit(control);
        return;
    }
    if (productEdited(control, tag, value)) return;
    if (layerSwitchChanged(tag, value)) return;

    if (profile.drumKeys.contains(tag) && drumKitTable) {
        drumKeyEdited(tag, value);
        return;
    }
    if (tag > profile.lastHandlerSystemParam) {
        if (upperParamEdited(control, tag, value)) return;
        if (!runCommand(control, tag, value)) genericEdit(control);
        return;
    }
    if (tag >= 0) {
        if (listed(profile.plainSystemParams, tag))
            QorEd::valueChanged(control);
        else
            setDirect(tag, value);
        return;
    }
    // No device parameter has a negative tag; a command may still answer to one.
    runCommand(control, tag, value);
}

bool PageEditor::productEdited(CControl*, std::int32_t, float) {
    return false;
}

bool PageEditor::upperParamEdited(CControl* control, std::int32_t tag, float value) {
    const DeviceModelProduct& model = devicePlug->modelProduct();
    if (inRuns(profile.directParams, tag)) {
        setDirect(tag, value);
        return true;
    }
    if (profile.insertFXBlocks.contains(tag)) {
        insertFXEdited(control, tag, value);
        return true;
    }
    if (tag == model.numLayersParam) {
        // The control shows the count as an index from 0.
        setPlain(tag, value + 1.0f);
        return true;
    }
    if (tag > model.pitchBendTag && tag <= model.pitchBendTag + kWheelControllers) {
        setDirect(tag, static_cast<float>(controllerValue(value, 64.0, 127.0)));
        return true;
    }
    if (profile.layers.contains(tag)) {
        layerEdited(control, tag, value);
        return true;
    }
    if (listed(profile.algorithmMenus, tag)) {
        // The menu's first entry stands for no algorithm (plain -1).
        setPlain(tag, value - 1.0f);
        return true;
    }
    if (tag == model.pitchBendTag) {
        setDirect(tag, static_cast<float>(controllerValue(value, 8192.0, 16383.0) - 8192));
        return true;
    }
    if (model.guiKey0Tag >= 0 && tag >= model.guiKey0Tag && tag < model.guiKey0Tag + kNotes) {
        devicePlug->sendNote(tag - model.guiKey0Tag, value != 0.0f);
        return true;
    }
    return false;
}

// ---- The ways of setting a value ----------------------------------------------------------------

void PageEditor::setDirect(std::int32_t id, float value) {
    if (devicePlug) devicePlug->setParameterAutomated(id, value);
}

void PageEditor::setPlain(std::int32_t id, float plain) {
    if (devicePlug) devicePlug->setParameterAutomated(id, devicePlug->plainToNormalized(id, plain));
}

void PageEditor::setGeneric(std::int32_t id, float value) {
    CTagUpdate update(id, value);
    QorEd::valueChanged(&update);
}

void PageEditor::genericEdit(CControl* control) {
    if (!listed(profile.commandOnlyTags, control->getTag())) QorEd::valueChanged(control);
}

// ---- Layer switches -----------------------------------------------------------------------------

bool PageEditor::layerSwitchChanged(std::int32_t tag, float value) {
    const bool on = value != 0.0f;
    // The mute and solo switches set the enable switch: on, muted or solo.
    if (tag >= profile.layerMute1 && tag < profile.layerMute1 + kLayers) {
        setPlain(profile.layers.id(tag - profile.layerMute1, kLayerEnableColumn),
                 on ? kEnableMuted : kEnableOn);
        return true;
    }
    if (tag >= profile.layerSolo1 && tag < profile.layerSolo1 + kLayers) {
        setPlain(profile.layers.id(tag - profile.layerSolo1, kLayerEnableColumn),
                 on ? kEnableSolo : kEnableOn);
        return true;
    }
    if (tag >= profile.layerParamLink1 && tag < profile.layerParamLink1 + kLayers) {
        if (focusLayerParam == -1) return false;
        const std::int32_t layer = tag - profile.layerParamLink1;
        // setParamLinked ignores ids without a link flag.
        if (focusLayerParam == profile.layerWaveform1)
            devicePlug->setParamLinked(profile.layerWaveform1 + layer, on);
        else
            devicePlug->setParamLinked(focusLayerParam + profile.layers.stride * layer, on);
        raiseLinkDisplayChanged();
        return true;
    }
    return false;
}

// ---- Layer and drum-key edits -------------------------------------------------------------------

std::array<float, 64> PageEditor::editStartValues(std::int32_t tag, std::int32_t startIndex,
                                                  std::int32_t firstId, std::int32_t stride,
                                                  std::int32_t count, bool tagRecorded) {
    std::array<float, 64> starts{};
    const auto open = gestures.find(tag);
    const auto entries = static_cast<std::int32_t>(gestureStartValues.size());
    for (std::int32_t n = 0; n < count && n < static_cast<std::int32_t>(starts.size()); ++n) {
        const std::int32_t id = firstId + stride * n;
        // The gesture recorded the start of the tag (when asked) and of every id it bracketed;
        // one linked or selected since then moves from where it is.
        const bool recorded = open != gestures.end() && startIndex + n < entries &&
                              ((id == tag && tagRecorded) ||
                               std::find(open->second.ids.begin(), open->second.ids.end(), id) !=
                                   open->second.ids.end());
        starts[static_cast<std::size_t>(n)] =
            recorded ? gestureStartValues[static_cast<std::size_t>(startIndex + n)]
                     : devicePlug->getParameter(id);
    }
    return starts;
}

void PageEditor::layerEdited(CControl* control, std::int32_t id, float value) {
    const PageIdRun& layers = profile.layers;
    const std::int32_t layer = layers.object(id);
    const std::int32_t column = layers.column(id);
    const bool plainColumn = listed(kPlainLayerColumns, column);

    // Every linked layer moves, whatever the sound's layer count.
    if (devicePlug->isParamLinkingUIOnly() && devicePlug->isParamLinked(id)) {
        const bool relative = layerLinksRelatively(id);
        const std::array<float, 64> starts =
            relative ? editStartValues(id, profile.layerGestureBase, layers.id(0, column),
                                       layers.stride, layers.count, true)
                     : std::array<float, 64>{};
        const float delta = value - starts[static_cast<std::size_t>(layer)];
        for (std::int32_t n = 0; n < layers.count; ++n) {
            const std::int32_t other = layers.id(n, column);
            if (other == id || !devicePlug->isParamLinked(other)) continue;
            if (relative)
                setDirect(other,
                          std::clamp(delta + starts[static_cast<std::size_t>(n)], 0.0f, 1.0f));
            else if (plainColumn)
                setGeneric(other, value);
            else
                setDirect(other, value);
        }
    }

    if (plainColumn)
        QorEd::valueChanged(control);
    else
        setDirect(id, value);
}

void PageEditor::drumKeyEdited(std::int32_t id, float value) {
    const PageIdRun& keys = profile.drumKeys;
    // The edit is the row's cell at work, not a press that should narrow the selection on
    // release.
    drumKitTable->clearPendingSelection();
    const std::int32_t key = keys.object(id);
    const std::int32_t column = keys.column(id);

    if (column == kDrumKeyFXBusColumn) {
        // Every selected key takes the bus. A bus picked on a row outside the selection moves
        // no key, neither its own nor the selected ones it has nothing to do with: the row's
        // control is set back to what the key holds.
        if (!drumKitTable->isRowSelected(key)) {
            setParameter(id, devicePlug->getParameter(id));
            return;
        }
        for (std::int32_t row = 0; row < keys.count; ++row)
            if (drumKitTable->isRowSelected(row)) setGeneric(keys.id(row, column), value);
        return;
    }

    const std::array<float, 64> starts =
        // The key's own start was recorded when its row was in the selection.
        editStartValues(id, profile.drumKeyGestureBase, keys.id(0, column), keys.stride, keys.count,
                        drumKitTable->isRowSelected(key));
    const float delta = value - starts[static_cast<std::size_t>(key)];
    for (std::int32_t row = 0; row < keys.count; ++row) {
        if (row == key || !drumKitTable->isRowSelected(row)) continue;
        setDirect(keys.id(row, column),
                  std::clamp(delta + starts[static_cast<std::size_t>(row)], 0.0f, 1.0f));
    }
    setDirect(id, value);
}

// ---- Insert effects -----------------------------------------------------------------------------

void PageEditor::insertFXEdited(CControl* control, std::int32_t id, float value) {
    // The parameter's place in its block: every algorithm's parameters one after the other.
    const std::int32_t row = profile.insertFXBlocks.column(id);
    const std::int32_t algorithm = insertFXAlgorithmOfRow(row);
    const std::int32_t kind =
        getInsertFXDisplayCode(algorithm, row - getInsertFXAlgorithmStart(algorithm));
    if (listed(kPlainInsertFXKinds, kind))
        QorEd::valueChanged(control);
    else
        setDirect(id, value);
}
