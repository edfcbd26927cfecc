// The central handler: every control of every page reports its edits here (GUI thread).
//
// The handler turns a control's (tag, value) into device values: the mute, solo and link
// switches, the part, layer and drum-key parameters with whatever moves along with them, the
// effect and insert-effect parameters, the performance controllers and on-screen keys, and the
// System parameters. What is left goes to the command groups of the pages, copy and link,
// files, banks and sound menus, and a tag none of them names to the framework's path.
//
// The order of the tests matters: the tag ranges overlap (the link switches, for one, fall
// through to the commands while no focus parameter is chosen).

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/ValueCurve.h"
#include "device/InsertFX.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "device/RackParams.h"
#include "kit/gui/CControl.h"
#include "pages/PlugEd.h"
#include "tables/DrumKitTable.h"
#include "widgets/base/CTagUpdate.h"

namespace tobrace {

namespace {

constexpr std::int32_t kLayerEnableColumn = kLayer1Enable - kLayer1UseLayer;
constexpr std::int32_t kPartEnableColumn = kPart1Enable - kPart1MIDIChan;
constexpr std::int32_t kDrumKeyFXBusColumn = kDrumKey1FXBus - kDrumKey1Bank;

// Where each run's entries begin in gestureStartValues.
constexpr std::int32_t kPartStarts = 0;
constexpr std::int32_t kLayerStarts = 16;
constexpr std::int32_t kDrumKeyStarts = 32;

// Plain values of the enable switches of parts and layers.
constexpr float kEnableOn = 1.0f;
constexpr float kEnableMuted = 2.0f;
constexpr float kEnableSolo = 3.0f;

// Part columns (as part-1 ids) whose controls carry plain values when the parameter is an
// integer: menus and the small ranges.
constexpr std::int32_t kPlainPartColumns[] = {
    kPart1PitchTable,   kPart1PBUpRange, kPart1PBDownRange, kPart1LFONoiseSync,
    kPart1PressureMode, kPart1GlideMode, kPart1FXBus,
};

// Layer columns (as layer-1 ids) whose controls carry plain values: the menus and switches.
constexpr std::int32_t kPlainLayerColumns[] = {
    kLayer1TrigMode,      kLayer1VoiceMode,         kLayer1GlideMode,
    kLayer1FilterLink,    kLayer1WaveformDir,       kLayer1PBEnable,
    kLayer1SustainEnable, kLayer1LFORetrigger,      kLayer1Enable,
    kLayer1KeyTrack,      kLayer1PitchModSrc,       kLayer1FilterMode,
    kLayer1Filt1ModSrc,   kLayer1Filt1KbdTrack,     kLayer1Filt2ModSrc,
    kLayer1Filt2KbdTrack, kLayer1WaveformShiftMode, kLayer1WaveformModSrc,
    kLayer1AmpModSrc,     kLayer1PanModSrc,         kLayer1RoloffMode,
    kLayer1NoiseSync,     kLayer1Env1Mode,          kLayer1Env1VelCurve,
    kLayer1Env2Mode,      kLayer1Env2VelCurve,      kLayer1Env3Mode,
    kLayer1Env3VelCurve,  kLayer1LFOWave,           kLayer1LFODepthModSrc,
    kLayer1LFORateModSrc, kLayer1LFOTimebase,
};

// Insert-effect parameter kinds shown as menus or two-state buttons: their controls carry plain
// values.
constexpr std::int32_t kPlainInsertFXKinds[] = {14, 18, 19, 20, 21, 23, 24, 27, 28, 29, 33};

// System parameters whose controls carry plain values (menus and switches); the others of ids
// 0-13 carry normalised ones.
constexpr std::int32_t kPlainSystemIds[] = {
    kSysPBDownRange,  kSysPBUpRange,  kSysPitchTable,   kSysClockSource,
    kSysAuditionMode, kSysWakeUpMode, kSysWriteProtect,
};
constexpr std::int32_t kLastSystemParamOfHandler = 13;

// Effect parameters set as the control delivers them.
constexpr bool isDirectEffectParam(std::int32_t id) {
    return id == kFXModSourceMin || id == kFXModSourceMax ||
           (id >= kFXInsertOut && id <= kFXReverbReturn) ||
           (id >= kFXChorusLFORate && id <= kFXReverbDef) || id == kSoundReStrikeLim ||
           id == kSFXModSourceMin || id == kSFXModSourceMax || id == kSFXChorusMix ||
           id == kSFXReverbAmt || id == kSFXInsertInputMix;
}

template <typename List>
bool listed(const List& list, std::int32_t value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

bool isPlainLayerColumn(std::int32_t id) {
    return listed(kPlainLayerColumns, kLayerParams.firstGroupIdOf(id));
}

// A control position 0..1 as a controller value: the lower half spreads over 0..centre, the upper
// half over centre..top (so the middle of the travel is exactly the centre value).
std::int32_t controllerValue(float position, double centre, double top) {
    const double v = position;
    return truncToInt32(v <= 0.5 ? v * 2.0 * centre : (2.0 * v - 1.0) * (top - centre) + centre);
}

}  // namespace

void PlugEd::valueChanged(CControl* control) {
    if (!control) return;
    if (plug) plug->stateModified.store(1);
    const std::int32_t tag = control->getTag();
    const float value = control->getValue();

    if (!rackPlug) {
        if (!runCommand(control, tag, value)) QorEd::valueChanged(control);
        return;
    }

    // The mute and solo switches of parts and layers set the enable switch: on, muted or solo.
    if (tag >= kPart1Mute && tag <= kPart16Mute) {
        setPlain(kPartParams.idFor(tag - kPart1Mute, kPart1Enable),
                 value != 0.0f ? kEnableMuted : kEnableOn);
        return;
    }
    if (tag >= kPart1Solo && tag <= kPart16Solo) {
        setPlain(kPartParams.idFor(tag - kPart1Solo, kPart1Enable),
                 value != 0.0f ? kEnableSolo : kEnableOn);
        return;
    }
    if (tag >= kLayer1Mute && tag <= kLayer16Mute) {
        setPlain(kLayerParams.idFor(tag - kLayer1Mute, kLayer1Enable),
                 value != 0.0f ? kEnableMuted : kEnableOn);
        return;
    }
    if (tag >= kLayer1Solo && tag <= kLayer16Solo) {
        setPlain(kLayerParams.idFor(tag - kLayer1Solo, kLayer1Enable),
                 value != 0.0f ? kEnableSolo : kEnableOn);
        return;
    }
    if (linkSwitchChanged(tag, value)) return;

    if (kPartParams.contains(tag)) {
        partEdited(tag, value);
        return;
    }
    if (kDrumKeyParams.contains(tag) && drumKitTable) {
        drumKeyEdited(tag, value);
        return;
    }

    if (tag > kLastSystemParamOfHandler) {
        if (isDirectEffectParam(tag)) {
            setDirect(tag, value);
            return;
        }
        if (tag >= kIFXAlgo1Param1 && tag <= kSIFXAlgo40Param32) {
            insertFXEdited(control, tag, value);
            return;
        }
        if (tag == kSoundNumLayers) {
            // The control shows the count as an index from 0.
            setPlain(tag, value + 1.0f);
            return;
        }
        if (tag >= kModWheel && tag <= kCtrl4) {
            setDirect(tag, static_cast<float>(controllerValue(value, 64.0, 127.0)));
            return;
        }
        if (kLayerParams.contains(tag)) {
            layerEdited(control, tag, value);
            return;
        }
        if (singleIdCommand(tag, value)) return;
        if (!runCommand(control, tag, value)) QorEd::valueChanged(control);
        return;
    }

    if (tag >= 0) {
        if (listed(kPlainSystemIds, tag))
            QorEd::valueChanged(control);
        else
            setDirect(tag, value);
        return;
    }
    // No device parameter has a negative tag; a command may still answer to one.
    runCommand(control, tag, value);
}

bool PlugEd::runCommand(CControl* control, std::int32_t tag, float value) {
    return pageCommand(control, tag, value) || copyLinkCommand(control, tag, value) ||
           fileCommand(control, tag, value) || bankCommand(control, tag, value) ||
           soundMenuCommand(control, tag, value);
}

// ---- The ways of setting a value ----------------------------------------------------------------

void PlugEd::setDirect(std::int32_t id, float value) {
    if (rackPlug) rackPlug->setParameterAutomated(id, value);
}

void PlugEd::setPlain(std::int32_t id, float plain) {
    if (rackPlug) rackPlug->setParameterAutomated(id, rackPlug->plainToNormalized(id, plain));
}

void PlugEd::setGeneric(std::int32_t id, float value) {
    CTagUpdate update(id, value);
    QorEd::valueChanged(&update);
}

// ---- Link switches
// -------------------------------------------------------------------------------

bool PlugEd::linkSwitchChanged(std::int32_t tag, float value) {
    const bool linked = value != 0.0f;
    if (tag >= kPart1ParamLink && tag <= kPart16ParamLink) {
        if (focusPartParam == -1) return false;
        // setParamLinked ignores ids without a link flag.
        rackPlug->setParamLinked(focusPartParam + kPartParams.stride * (tag - kPart1ParamLink),
                                 linked);
        raiseLinkDisplayChanged();
        return true;
    }
    if (tag >= kLayer1ParamLink && tag <= kLayer16ParamLink) {
        if (focusLayerParam == -1) return false;
        const std::int32_t layer = tag - kLayer1ParamLink;
        if (focusLayerParam == kLayer1Waveform)
            rackPlug->setParamLinked(kLayer1Waveform + layer, linked);
        else
            rackPlug->setParamLinked(focusLayerParam + kLayerParams.stride * layer, linked);
        raiseLinkDisplayChanged();
        return true;
    }
    return false;
}

// ---- Part, layer and drum-key edits
// ---------------------------------------------------------------

std::array<float, 64> PlugEd::editStartValues(std::int32_t tag, std::int32_t startIndex,
                                              std::int32_t firstId, std::int32_t stride,
                                              std::int32_t count, bool tagRecorded) {
    std::array<float, 64> starts{};
    const auto open = gestures.find(tag);
    for (std::int32_t n = 0; n < count && n < static_cast<std::int32_t>(starts.size()); ++n) {
        const std::int32_t id = firstId + stride * n;
        // The gesture recorded the start of the tag (when asked) and of every id it bracketed;
        // one linked or selected since then moves from where it is.
        const bool recorded = open != gestures.end() &&
                              ((id == tag && tagRecorded) ||
                               std::find(open->second.ids.begin(), open->second.ids.end(), id) !=
                                   open->second.ids.end());
        starts[static_cast<std::size_t>(n)] =
            recorded ? gestureStartValues[static_cast<std::size_t>(startIndex + n)]
                     : rackPlug->getParameter(id);
    }
    return starts;
}

void PlugEd::partEdited(std::int32_t id, float value) {
    const std::int32_t part = kPartParams.indexOf(id);
    const std::int32_t column = kPartParams.columnOf(id);
    if (column == kPartEnableColumn) {
        setPlain(id, value != 0.0f ? 1.0f : 0.0f);
        return;
    }

    const bool plainColumn = listed(kPlainPartColumns, kPartParams.firstGroupIdOf(id));
    // With "UI+Automate" the model spreads the edit itself as the value is set.
    const bool spreads = rackPlug->isParamLinkingUIOnly() && rackPlug->isParamLinked(id);
    const bool relative = spreads && linksRelatively(id);
    const std::int32_t firstId = kPartParams.idOf(0, column);
    std::array<float, 64> starts{};
    if (relative)
        starts =
            editStartValues(id, kPartStarts, firstId, kPartParams.stride, kPartParams.count, true);

    if (plainColumn && rackPlug->getParameterKind(id) == kCurveInteger)
        setPlain(id, value);
    else
        setDirect(id, value);
    if (!spreads) return;

    const float delta = value - starts[static_cast<std::size_t>(part)];
    for (std::int32_t q = 0; q < kPartParams.count; ++q) {
        const std::int32_t other = kPartParams.idOf(q, column);
        if (other == id || !rackPlug->isParamLinked(other)) continue;
        if (relative)
            setDirect(other, std::clamp(delta + starts[static_cast<std::size_t>(q)], 0.0f, 1.0f));
        else if (plainColumn)
            setGeneric(other, value);
        else
            setDirect(other, value);
    }
}

void PlugEd::layerEdited(CControl* control, std::int32_t id, float value) {
    const std::int32_t layer = kLayerParams.indexOf(id);
    const std::int32_t column = kLayerParams.columnOf(id);
    const bool plainColumn = isPlainLayerColumn(id);

    // Every linked layer moves, whatever the sound's layer count.
    if (rackPlug->isParamLinkingUIOnly() && rackPlug->isParamLinked(id)) {
        const bool relative = linksRelatively(id);
        const std::array<float, 64> starts =
            relative ? editStartValues(id, kLayerStarts, kLayerParams.idOf(0, column),
                                       kLayerParams.stride, kLayerParams.count, true)
                     : std::array<float, 64>{};
        const float delta = value - starts[static_cast<std::size_t>(layer)];
        for (std::int32_t n = 0; n < kLayerParams.count; ++n) {
            const std::int32_t other = kLayerParams.idOf(n, column);
            if (other == id || !rackPlug->isParamLinked(other)) continue;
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

void PlugEd::drumKeyEdited(std::int32_t id, float value) {
    // The edit is the row's cell at work, not a press that should narrow the selection on
    // release.
    drumKitTable->clearPendingSelection();
    const std::int32_t key = kDrumKeyParams.indexOf(id);
    const std::int32_t column = kDrumKeyParams.columnOf(id);

    if (column == kDrumKeyFXBusColumn) {
        // Every selected key takes the bus. A bus picked on a row outside the selection moves
        // no key, neither its own nor the selected ones it has nothing to do with: the row's
        // control is set back to what the key holds.
        if (!drumKitTable->isRowSelected(key)) {
            setParameter(id, rackPlug->getParameter(id));
            return;
        }
        for (std::int32_t row = 0; row < kDrumKeyParams.count; ++row)
            if (drumKitTable->isRowSelected(row))
                setGeneric(kDrumKeyParams.idOf(row, column), value);
        return;
    }

    const std::array<float, 64> starts =
        // The key's own start was recorded when its row was in the selection.
        editStartValues(id, kDrumKeyStarts, kDrumKeyParams.idOf(0, column), kDrumKeyParams.stride,
                        kDrumKeyParams.count, drumKitTable->isRowSelected(key));
    const float delta = value - starts[static_cast<std::size_t>(key)];
    for (std::int32_t row = 0; row < kDrumKeyParams.count; ++row) {
        if (row == key || !drumKitTable->isRowSelected(row)) continue;
        setDirect(kDrumKeyParams.idOf(row, column),
                  std::clamp(delta + starts[static_cast<std::size_t>(row)], 0.0f, 1.0f));
    }
    setDirect(id, value);
}

// ---- Insert effects
// -------------------------------------------------------------------------------

void PlugEd::insertFXEdited(CControl* control, std::int32_t id, float value) {
    const std::int32_t row = id < kSIFXAlgo1Param1 ? id - kIFXAlgo1Param1 : id - kSIFXAlgo1Param1;
    const std::int32_t algorithm = insertFXAlgorithmOfRow(row);
    const std::int32_t kind =
        getInsertFXDisplayCode(algorithm, row - getInsertFXAlgorithmStart(algorithm));
    if (listed(kPlainInsertFXKinds, kind))
        QorEd::valueChanged(control);
    else
        setDirect(id, value);
}

// ---- Single ids among the commands --------------------------------------------------------------

bool PlugEd::singleIdCommand(std::int32_t tag, float value) {
    switch (tag) {
        case kSFXInsertFXAlgo:
            // The menu's first entry stands for no algorithm (plain -1).
            setPlain(tag, value - 1.0f);
            return true;
        case kPerfDumpBank:
        case kPerfDumpProg:
        case kDrumKitDumpBank:
        case kDrumKitDumpProg:
        case kSoundDumpBank:
        case kSoundDumpProg:
        case kKeyboardChan:
            setDirect(tag, value);
            return true;
        case kPitchBend:
            setDirect(tag, static_cast<float>(controllerValue(value, 8192.0, 16383.0) - 8192));
            return true;
        default:
            break;
    }
    if (tag >= kGUIKey0 && tag < kGUIKey0 + 128) {
        rackPlug->sendNote(tag - kGUIKey0, value != 0.0f);
        return true;
    }
    return false;
}

}  // namespace tobrace
