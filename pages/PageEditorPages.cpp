// Page, selection and view commands both products' editors have: the main pages and the layer
// page's sub-pages, the selected layer, the layer focus column and its menu, the menus filled
// before they pop up, the MIDI-learn menu, the resize corner and the on-screen keyboard. A
// product's own commands (the rack's parts and performance) come before these.
//
// Most commands also set their tag on the plug-in object, so that every control bearing the tag
// follows. GUI thread only.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/FrameworkTags.h"
#include "core/GlobalPreferences.h"
#include "core/ValueCurve.h"
#include "device/DevicePlug.h"
#include "device/InsertFX.h"
#include "device/MIDIMap.h"
#include "editor/OGLFrame.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "pages/PageEditor.h"

namespace {

// The window sizes the host is told are 16-bit.
constexpr float kMaxWindowPixels = 32767.0f;
// The window keeps this much of the monitor free each way (as the framework's limit does).
constexpr float kMonitorMargin = 100.0f;

// The entries of the MIDI-learn menu of a mapped control (the framework builds it).
constexpr std::int32_t kRelearnEntry = 2;
constexpr std::int32_t kUnlearnEntry = 3;

// Longest parameter name a modulation-destination entry shows (bytes).
constexpr std::size_t kModDestNameBytes = 31;

// Entry i of a focus list, the index taken modulo the list's length (-1 for an empty list).
std::int32_t focusListEntry(const std::int32_t* list, std::size_t count, float value) {
    const auto n = static_cast<std::int32_t>(count);
    if (!list || n == 0) return -1;
    const std::int32_t i = ((truncToInt32(value) % n) + n) % n;
    return list[static_cast<std::size_t>(i)];
}

std::int16_t windowEdge(float value) {
    return static_cast<std::int16_t>(std::clamp(value, 1.0f, kMaxWindowPixels));
}

}  // namespace

bool PageEditor::sharedPageCommand(CControl* /*control*/, std::int32_t tag, float value) {
    const PageProfile& p = profile;
    const auto direct = [this](std::int32_t id, float v) {
        if (plug) plug->setParameterAutomated(id, v);
    };
    const std::int32_t n = truncToInt32(value);

    if (tag == kGUIResize) {
        resizeFromCorner();
    } else if (tag == kGUIMIDILearn) {
        learnMenuChosen(n);
    } else if (tag >= p.firstPageTag && tag < p.firstPageTag + 3) {
        uiMode.store(tag - p.firstPageTag);
        if (setupShown) setParameter(kGUISetup, 0.0f);
        direct(tag, 1.0f);
    } else if (tag == p.layerLFONoisePageTag) {
        layerLFONoisePage = n;
        direct(tag, value);
    } else if (tag == p.layerEnvPageTag) {
        layerEnvPage = n;
        direct(tag, value);
        if (autoSelectModPage) {
            layerModPage = 4;
            direct(p.layerModPageTag, 4.0f);
        }
    } else if (tag == p.layerModPageTag) {
        layerModPage = n;
        direct(tag, value);
    } else if (tag == p.buildFirstModDestMenuTag || tag == p.buildSoundModDestMenuTag) {
        const bool sound = tag == p.buildSoundModDestMenuTag;
        fillModDestMenu(sound);
        popupMidiLearnMenu(sound ? sfxModDestMenu : fxModDestMenu);
    } else if (tag == p.selectedLayerTag) {
        // The last layer of the sound at most: the layer count itself would point past it.
        const std::int32_t layer = std::clamp(n, 0, (devicePlug ? soundLayerCount() : kLayers) - 1);
        setSelectedLayer(layer);
        // The generic path with the value the editor took (a clamped selection shows as taken).
        CTagUpdate update(tag, static_cast<float>(layer));
        QorEd::valueChanged(&update);
    } else if (tag == p.layerSelectMenuTag) {
        fillLayerSelectMenu();
        popupMidiLearnMenu(selectedLayerMenu);
    } else if (tag == p.focusLayerParamTag) {
        selectFocusLayerParam(n);
    } else if (tag == p.focusLayerParamMenuButtonTag) {
        if (value != 0.0f) popupMidiLearnMenu(focusLayerParamMenu);
    } else if (tag == p.focusLayerParamMenuTag) {
        const std::int32_t id = focusListEntry(p.focusLayerParams, p.focusLayerParamCount, value);
        if (id >= 0 && id != focusLayerParam) {
            focusLayerParam = id;
            focusLayerChanged.testAndSet();
        }
    } else if (tag == p.showKeyboardTag) {
        VGEditor::setParameter(tag, value);
        storeShowKeyboard(value != 0.0f);
        keyboardShown = value != 0.0f;
        layoutDirty.store(true);
    } else {
        return false;
    }
    return true;
}

// ---- Menus filled before they pop up
// -------------------------------------------------------------

void PageEditor::fillLayerSelectMenu() {
    if (!selectedLayerMenu) return;
    selectedLayerMenu->removeAllEntry();
    if (!devicePlug) return;
    const std::int32_t layers =
        std::clamp(truncToInt32(devicePlug->getParameterPlain(profile.numLayersParam)), 0, kLayers);
    for (std::int32_t i = 1; i <= layers; ++i) {
        const char* name = devicePlug->nameOf(profile.layerName1 + i - 1);
        char entry[64];
        std::snprintf(entry, sizeof entry, "%d : %s", i, name ? name : "");
        selectedLayerMenu->addEntry(entry);
    }
}

void PageEditor::fillModDestMenu(bool sound) {
    COptionMenu* menu = sound ? sfxModDestMenu : fxModDestMenu;
    if (!menu) return;
    menu->removeAllEntry();
    if (!devicePlug) return;
    const InsertFXBlocks& blocks = devicePlug->insertFX();
    const InsertFXSide side = sound ? InsertFXSide::kSecondSide : InsertFXSide::kFirstSide;
    const std::int32_t algorithm =
        truncToInt32(devicePlug->getParameterPlain(blocks.sideIds(side).algorithm));
    if (algorithm < 0) return;
    // Both sides run the same algorithms: the first block's rows name the parameters.
    const std::int32_t k = algorithm % kNumInsertFXAlgorithms;
    const std::int32_t count = kInsertFXParamCounts[static_cast<std::size_t>(k)];
    for (std::int32_t i = 0; i < count; ++i) {
        char name[kModDestNameBytes + 1] = "";
        devicePlug->getParameterName(
            blocks.blockId(InsertFXSide::kFirstSide, insertFXAlgorithmStart(k) + i), name,
            sizeof name);
        std::string entry(name);
        std::transform(entry.begin(), entry.end(), entry.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        menu->addEntry(entry);
    }
}

// ---- The resize corner ------------------------------------------------------------------------

void PageEditor::resizeFromCorner() {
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

float PageEditor::clampZoom() {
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

void PageEditor::storeShowKeyboard(bool on) {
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

void PageEditor::learnMenuChosen(std::int32_t entry) {
    MIDIMap* map = midiMap();
    if (!map) return;
    if (map->isLearnArmed()) {
        // A learn armed before (here or by another editor) stops blinking here first.
        setLearnState(false);
        learnControls.clear();
    }

    // An insert-effect algorithm's parameter is learnt as its side's slot.
    const std::int32_t learnId = insertFXSlotParam(profile, menuTag);
    // With the channel picking the part (or the layer), a controller of one member of a column
    // stands for the whole column.
    const ColumnLearn product = productColumnLearn();
    const PageIdRun* column =
        product.byChannel && product.run.contains(learnId) ? &product.run : nullptr;
    if (!column && devicePlug && devicePlug->isLayerParamCCChannelLayerNum() &&
        profile.layers.contains(learnId))
        column = &profile.layers;
    const auto sameColumn = [&](std::int32_t id) {
        return column && column->contains(id) && column->column(id) == column->column(learnId);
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
