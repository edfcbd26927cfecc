// Page, selection and view commands of the central handler: what the editor shows rather than
// what the device holds. The main pages and their sub-pages, the selected part and layer, the
// focus columns of the part and layer tables and their menus, the menus filled before they pop
// up, the MIDI-learn menu, the resize corner, the on-screen keyboard and the link of the two
// insert effects.
//
// Most commands also set their tag on the plug-in object, so that every control bearing the tag
// follows. GUI thread only.

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/FrameworkTags.h"
#include "core/GlobalPreferences.h"
#include "core/ValueCurve.h"
#include "device/MIDIMap.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "device/RackParams.h"
#include "editor/OGLFrame.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "pages/PlugEd.h"
#include "pages/RackFocusParams.h"
#include "widgets/base/CTagUpdate.h"

namespace tobrace {

namespace {

// The window sizes the host is told are 16-bit.
constexpr float kMaxWindowPixels = 32767.0f;
// The window keeps this much of the monitor free each way (as the framework's limit does).
constexpr float kMonitorMargin = 100.0f;

// The entries of the MIDI-learn menu of a mapped control (the framework builds it).
constexpr std::int32_t kRelearnEntry = 2;
constexpr std::int32_t kUnlearnEntry = 3;

// Entry i of a focus list, the index taken modulo the list's length.
template <std::size_t N>
std::int32_t focusListEntry(const std::int32_t (&list)[N], float value) {
    const auto n = static_cast<std::int32_t>(N);
    const std::int32_t i = ((truncToInt32(value) % n) + n) % n;
    return list[static_cast<std::size_t>(i)];
}

std::int16_t windowEdge(float value) {
    return static_cast<std::int16_t>(std::clamp(value, 1.0f, kMaxWindowPixels));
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
    const auto setFocusLayer = [this](std::int32_t id) {
        if (id == focusLayerParam) return;
        focusLayerParam = id;
        focusLayerChanged.testAndSet();
    };
    const std::int32_t n = truncToInt32(value);

    switch (tag) {
        case kGUIResize:
            resizeFromCorner();
            return true;
        case kGUIMIDILearn:
            learnMenuChosen(n);
            return true;
        case kGUIPerformance:
        case kGUISound:
        case kGUISystem:
            uiMode.store(tag - kGUIPerformance);
            if (setupShown) setParameter(kGUISetup, 0.0f);
            direct(tag, 1.0f);
            return true;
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
        case kLayerLFONoisePage:
            layerLFONoisePage = n;
            direct(tag, value);
            return true;
        case kLayerEnvPage:
            layerEnvPage = n;
            direct(tag, value);
            if (autoSelectModPage) {
                layerModPage = 4;
                direct(kLayerModPage, 4.0f);
            }
            return true;
        case kLayerModPage:
            layerModPage = n;
            direct(tag, value);
            return true;
        case kFocusPartParam:
            selectFocusPartParam(n);
            return true;
        case kBuildInsertFXModDestMenu:
            fillModDestMenu(false);
            popupMidiLearnMenu(fxModDestMenu);
            return true;
        case kBuildSoundInsertFXModDestMenu:
            fillModDestMenu(true);
            popupMidiLearnMenu(sfxModDestMenu);
            return true;
        case kGUISelectedLayer: {
            // The last layer of the sound at most: the layer count itself would point past it.
            const std::int32_t layers =
                plug ? truncToInt32(plug->getParameterPlain(kSoundNumLayers)) : kLayers;
            const std::int32_t layer = std::clamp(n, 0, std::clamp(layers, 1, kLayers) - 1);
            setSelectedLayer(layer);
            generic(tag, static_cast<float>(layer));
            return true;
        }
        case kGUILayerSelectMenu:
            fillLayerSelectMenu();
            popupMidiLearnMenu(selectedLayerMenu);
            return true;
        case kFocusLayerParam:
            selectFocusLayerParam(n);
            return true;
        case kGUIFocusLayerParamMenu:
            if (value != 0.0f) popupMidiLearnMenu(focusLayerParamMenu);
            return true;
        case kFocusLayerParamMenu:
            setFocusLayer(focusListEntry(kFocusLayerParams, value));
            return true;
        case kGUILinkIFX:
            if (rackPlug) rackPlug->setInsertFXLinked(value != 0.0f, uiMode.load() == 1);
            QorEd::valueChanged(control);
            return true;
        case kGUIShowKeyboard:
            VGEditor::setParameter(tag, value);
            storeShowKeyboard(value != 0.0f);
            keyboardShown = value != 0.0f;
            layoutDirty.store(true);
            return true;
        default:
            return false;
    }
}

// ---- The resize corner ------------------------------------------------------------------------

void PlugEd::resizeFromCorner() {
    if (!frame) return;
    // The corner's own value means nothing: the window's new width is where the pointer is.
    CPoint where;
    frame->getCurrentMouseLocation(where);
    // The OpenGL frame reports layout units of its zoomed drawing: back to window pixels.
    auto* gl = dynamic_cast<OGLFrame*>(frame);
    const float base = gl ? gl->getContentScale() : 1.0f;
    if (gl) where.x *= gl->getFrameScale() * base * base;
    const float x = std::isfinite(where.x) ? std::clamp(where.x, 0.0f, kMaxWindowPixels) : 0.0f;

    const auto width = static_cast<float>(static_cast<std::int32_t>(designWidth));
    userZoom.store(fitZoom(static_cast<float>(static_cast<std::int32_t>(x)) / width));
    const float zoom = clampZoom();
    if (gl) gl->setZoom(zoom / base);

    const auto height = static_cast<float>(
        static_cast<std::int32_t>(designHeight + (keyboardShown ? kKeyboardHeight : 0.0f) +
                                  (helpBarShown ? helpBarHeight : 0.0f)));
    freeWidth.store(static_cast<std::int32_t>(windowEdge(zoom * width)));
    rect.left = 0;
    rect.top = 0;
    rect.right = windowEdge(zoom * width);
    rect.bottom = windowEdge(zoom * height);
    sizeDirty.store(true);
}

float PlugEd::clampZoom() {
    float zoom = QorEd::clampZoom();
    if (!keyboardShown) return zoom;
    const CRect monitor = getMonitorRect(frame);
    const int monitorHeight = static_cast<int>(monitor.height());
    if (static_cast<int>(monitor.width()) == 0 || monitorHeight == 0) return zoom;
    const float limit =
        (static_cast<float>(monitorHeight) - kMonitorMargin) / (designHeight + kKeyboardHeight);
    if (zoom > limit) {
        zoom = std::max(limit, 1.0f);
        userZoom.store(zoom);
    }
    return zoom;
}

// ---- The on-screen keyboard -------------------------------------------------------------------

void PlugEd::storeShowKeyboard(bool on) {
    GlobalPreferences* prefs = preferences();
    if (!prefs) return;
    const char* text = on ? "On" : "Off";
    prefs->setString("Show Keyboard", text);
    const std::int32_t count = prefs->getNumSettings();
    for (std::int32_t s = 0; s < count; ++s) {
        const char* name = prefs->getSettingName(s);
        if (!name || strcasecmp(name, "Show Keyboard") != 0) continue;
        for (std::int32_t m = 0; m < prefs->getNumValues(s); ++m) {
            const char* choice = prefs->getValueText(s, m);
            if (choice && std::strcmp(choice, text) == 0)
                setPreferenceValue(s, static_cast<float>(m));
        }
        break;
    }
}

// ---- The MIDI-learn menu ----------------------------------------------------------------------

void PlugEd::learnMenuChosen(std::int32_t entry) {
    MIDIMap* map = midiMap();
    if (!map) return;
    if (map->isLearnArmed()) {
        // A learn armed before (here or by another editor) stops blinking here first.
        setLearnState(false);
        learnControls.clear();
    }

    // The id a controller is learnt for: an insert-effect algorithm's parameter is learnt as its
    // side's slot.
    const std::int32_t learnId = mapInsertFXTagToParam(menuTag);
    // With the channel picking the part (or the layer), a controller of one member of a column
    // stands for the whole column.
    const ParamBlock* column = nullptr;
    if (rackPlug && rackPlug->getPartParamCCChannelMode() != 0 && kPartParams.contains(learnId))
        column = &kPartParams;
    else if (rackPlug && rackPlug->isLayerParamCCChannelLayerNum() &&
             kLayerParams.contains(learnId))
        column = &kLayerParams;
    const auto sameColumn = [&](std::int32_t id) {
        return column && column->contains(id) && column->columnOf(id) == column->columnOf(learnId);
    };

    const auto startLearn = [&] {
        learnArmedTag = menuTag;
        collectLearnableControls(menuTag);
        map->setLearnTarget(learnId);
    };

    switch (learnMenuMode) {
        case 0:
            startLearn();
            return;
        case 1:
            learnArmedTag = -1;
            map->setLearnTarget(-1);
            refreshLearnMarks();
            return;
        case 2:
            if (entry == kRelearnEntry) {
                if (column) {
                    for (const std::int32_t id : map->table())
                        if (sameColumn(id)) map->unlearn(id);
                }
                startLearn();
            } else if (entry == kUnlearnEntry) {
                std::int32_t target = learnId;
                if (column) {
                    for (const std::int32_t id : map->table()) {
                        if (!sameColumn(id)) continue;
                        target = id;
                        break;
                    }
                }
                if (target >= 0) map->unlearn(target);
                refreshLearnMarks();
            }
            return;
        default:
            return;
    }
}

}  // namespace tobrace
