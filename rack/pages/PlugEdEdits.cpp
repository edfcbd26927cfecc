// The rack's rules of the central handler (the rest is PageEditor's, PageEditorEdits.cpp): the
// part mute, solo and link switches and the part parameters with whatever moves along with them,
// tested before the shared rules; the rack's commands in their order; the rack's classification
// of the layer columns that link relatively.

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/ValueCurve.h"
#include "kit/gui/CControl.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "rack/pages/PlugEd.h"

namespace tobrace {

namespace {

constexpr std::int32_t kPartEnableColumn = kPart1Enable - kPart1MIDIChan;

// Where the parts' entries begin in gestureStartValues.
constexpr std::int32_t kPartStarts = 0;

// Plain values of the parts' enable switches.
constexpr float kEnableOn = 1.0f;
constexpr float kEnableMuted = 2.0f;
constexpr float kEnableSolo = 3.0f;

// Part columns (as part-1 ids) whose controls carry plain values when the parameter is an
// integer: menus and the small ranges.
constexpr std::int32_t kPlainPartColumns[] = {
    kPart1PitchTable,   kPart1PBUpRange, kPart1PBDownRange, kPart1LFONoiseSync,
    kPart1PressureMode, kPart1GlideMode, kPart1FXBus,
};

template <typename List>
bool listed(const List& list, std::int32_t value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

}  // namespace

bool PlugEd::productEdited(CControl*, std::int32_t tag, float value) {
    if (!rackPlug) return false;
    // The mute and solo switches of parts set the enable switch: on, muted or solo.
    if (tag >= kPart1Mute && tag <= kPart16Mute) {
        setPlain(kPartParams.idFor(tag - kPart1Mute, kPart1Enable),
                 value != 0.0f ? kEnableMuted : kEnableOn);
        return true;
    }
    if (tag >= kPart1Solo && tag <= kPart16Solo) {
        setPlain(kPartParams.idFor(tag - kPart1Solo, kPart1Enable),
                 value != 0.0f ? kEnableSolo : kEnableOn);
        return true;
    }
    if (partLinkSwitchChanged(tag, value)) return true;
    if (kPartParams.contains(tag)) {
        partEdited(tag, value);
        return true;
    }
    return false;
}

bool PlugEd::runCommand(CControl* control, std::int32_t tag, float value) {
    return pageCommand(control, tag, value) || copyLinkCommand(control, tag, value) ||
           fileCommand(control, tag, value) || bankCommand(control, tag, value) ||
           soundMenuCommand(control, tag, value);
}

bool PlugEd::layerLinksRelatively(std::int32_t id) const {
    return linksRelatively(id);
}

// ---- Part link switches -------------------------------------------------------------------------

bool PlugEd::partLinkSwitchChanged(std::int32_t tag, float value) {
    if (tag < kPart1ParamLink || tag > kPart16ParamLink || focusPartParam == -1) return false;
    // setParamLinked ignores ids without a link flag.
    rackPlug->setParamLinked(focusPartParam + kPartParams.stride * (tag - kPart1ParamLink),
                             value != 0.0f);
    raiseLinkDisplayChanged();
    return true;
}

// ---- Part edits ---------------------------------------------------------------------------------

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

}  // namespace tobrace
