// Values in and out of the framework editor: control edits, the preference tags, the shown
// values and the idle cycle.

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "core/FileUtils.h"
#include "core/GlobalPreferences.h"
#include "core/PlugBase.h"
#include "core/ValueCurve.h"
#include "device/MIDIMap.h"
#include "faces/iControlWrapper.h"
#include "faces/nControlMouse.h"
#include "framework/QorEd.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CKickButton.h"
#include "kit/gui/CSlider.h"
#include "platform/Clock.h"
#include "tables/nTable.h"
#include "widgets/CPresetSubMenu.h"
#include "widgets/nKickButton.h"

namespace {

// The undo and redo buttons show whether there is a step to take; only the widget library's kick
// buttons have an inactive look (a redraw only when the state changes).
void setUndoButtonActive(CControl* button, bool active) {
    auto* kick = dynamic_cast<nKickButton*>(button);
    if (kick && kick->isActive() != active) kick->setActive(active);
}

// Writes text into out (size bytes, always terminated when size > 0).
void writeText(char* out, std::size_t size, const std::string& text) {
    if (!out || size == 0) return;
    std::snprintf(out, size, "%s", text.c_str());
}

// The limits of a number a user typed: a number that is no finite value reads 0 first, then it
// is held inside [low, high] (high wins for a range given the wrong way round).
double limitTyped(double x, double low, double high) {
    if (!std::isfinite(x)) x = 0.0;
    if (x < low) x = low;
    if (x > high) x = high;
    return x;
}

}  // namespace

// ---- Inward: control edits --------------------------------------------------------------------

void QorEd::valueChanged(CControl* control) {
    if (!control) return;
    if (plug) plug->stateModified.store(1);
    auto viewLock = lockViews(frame);
    const std::int32_t tag = control->getTag();
    float v = control->getValue();
    const std::int32_t kind = plug ? plug->getParameterKind(tag) : -1;
    // Integer-kind controls carry plain values (coarse kinds: the step number from 0).
    if (plug) {
        if (kind == kCurveInteger)
            v = plug->plainToNormalized(tag, v);
        else if (kind == kCurveIntegerSteps6)
            v = plug->plainToNormalized(tag, (v + 1.0f) * 6.0f);
        else if (kind == kCurveIntegerSteps12)
            v = plug->plainToNormalized(tag, (v + 1.0f) * 12.0f);
    }

    switch (tag) {
        case kGUISetup: {
            // A kick button reports its press (1) and its release (0): each acts only when it
            // differs from the page's shown state, so a press opens a hidden page and a release
            // closes a shown one.
            const bool kick = control->isTypeOf("CKickButton");
            if (kick && ((v == 1.0f && setupShown) || (v == 0.0f && !setupShown))) return;
            setParameter(kGUISetup, setupShown ? 0.0f : 1.0f);
            return;
        }
        case kGUIMode:
            uiMode.store(truncToInt32(v));
            return;
        case kGUIAbout:
            setParameter(kGUISetup, 1.0f);
            return;
        case kGUIPrefsChange:
            if (plug) plug->readPreferences();
            return;
        case kGUIResize:
            freeResize();
            return;
        case kGUIResizeY: {
            // Held to the window sizes the state keeps (1..32767 pixels).
            const double h = limitTyped(double(freeHeight.load()) + double(v), 1.0, 32767.0);
            freeHeight.store(static_cast<std::int32_t>(h));
            layoutDirty.store(true);
            return;
        }
        case kGUIUndo:
            syncSnapshotStacks();
            if (v != 0.0f && plug) plug->undo();
            updateUndoButtons();
            return;
        case kGUIRedo:
            syncSnapshotStacks();
            if (v != 0.0f && plug) plug->redo();
            updateUndoButtons();
            return;
        case kGUIMIDILearn:
            midiLearnMenuChosen(v);
            return;
        case kGUIPresetMenu:
            presetMenuChosen(control, v);
            return;
        case kDefaultPresetFolderMenu:
            if (GlobalPreferences* prefs = preferences())
                prefs->writeRegistryString("PresetFolder", getPresetFolder());
            presetMenuDirty = true;
            return;
        case kGUISave:
            if (v == 1.0f) savePreset(getPresetExtension(), getPresetTypeName(), false);
            return;
        case kGUILoad:
            if (v == 1.0f) loadPreset(getPresetExtension(), getPresetTypeName(), false);
            return;
        case kGUIDisableTooltips: {
            VGEditor::setParameter(kGUIDisableTooltips, 0.0f);
            if (GlobalPreferences* prefs = preferences()) {
                prefs->setString("Mouseover Help", "Off");
                const std::int32_t count = prefs->getNumSettings();
                for (std::int32_t n = 0; n < count; ++n) {
                    const char* name = prefs->getSettingName(n);
                    if (name && strcasecmp(name, "Mouseover Help") == 0) {
                        setPreferenceValue(n, 0.0f);
                        break;
                    }
                }
            }
            helpBarShown = false;
            layoutDirty.store(true);
            return;
        }
        default:
            if (plug) plug->setParameterAutomated(tag, v);
            return;
    }
}

// ---- Outward: values shown on the controls ----------------------------------------------------

void QorEd::showParameterValue(std::int32_t tag, float value) {
    if (plug) {
        plug->stateModified.store(1);
        const std::int32_t kind = plug->getParameterKind(tag);
        if (kind == kCurveInteger)
            value = plug->normalizedToPlain(tag, value);
        else if (kind == kCurveIntegerSteps6)
            value = plug->normalizedToPlain(tag, value) / 6.0f - 1.0f;
        else if (kind == kCurveIntegerSteps12)
            value = plug->normalizedToPlain(tag, value) / 12.0f - 1.0f;
    }
    if (tag == kGUISetup) {
        setupShown = value != 0.0f;
        layoutDirty.store(true);
    }
    VGEditor::setParameter(tag, value);
    if (tag >= 0 && tag < product.numParams) updateUndoButtons();
}

// ---- Preference tags --------------------------------------------------------------------------

std::int32_t QorEd::preferenceIndex(std::int32_t tag) const {
    if (tag < kPreferenceTagBase) return -1;
    const GlobalPreferences* prefs = preferences();
    if (!prefs) return -1;
    const std::int32_t n = tag - kPreferenceTagBase;
    return n < prefs->getNumSettings() ? n : -1;
}

void QorEd::getParameterDisplayText(std::int32_t tag, char* text, std::size_t size,
                                    std::int32_t context, std::int32_t precision) {
    const std::int32_t n = preferenceIndex(tag);
    if (n < 0) {
        // The plug-in object's text, with the caller's context and precision.
        if (!plug || !text || size == 0) {
            VGEditor::getParameterDisplayText(tag, text, size, context, precision);
            return;
        }
        text[0] = 0;
        plug->getParameterDisplayText(tag, text, size, context, precision);
        return;
    }
    const GlobalPreferences* prefs = preferences();
    const std::int32_t datatype = prefs->getSettingDatatype(n);
    if (datatype != PreferenceSetting::kInteger && datatype != PreferenceSetting::kReal &&
        datatype != PreferenceSetting::kText)
        return;  // arrays (and settings of no known type) show no text

    const JsonPtr item = prefs->findValueItem(prefs->getSettingName(n));
    const char* unit = prefs->getSettingUnit(n);
    const bool hasUnit = unit && *unit;
    std::string shown;
    if (datatype == PreferenceSetting::kText) {
        if (!cJSON_IsString(item.get())) {
            writeText(text, size, "-");
            return;
        }
        shown = item->valuestring;
    } else {
        if (!cJSON_IsNumber(item.get())) {
            writeText(text, size, "-");
            return;
        }
        if (datatype == PreferenceSetting::kInteger) {
            shown = std::to_string(item->valueint);
        } else {
            const std::int32_t places = precision < 0 ? prefs->getSettingPrecision(n) : precision;
            shown = fixedDecimalText(item->valuedouble, places);
        }
        if (hasUnit) shown.append(" ").append(unit);
    }
    writeText(text, size, shown);
}

void QorEd::setParameterFromText(std::int32_t tag, const char* text) {
    // A text that is no number ("abc", nothing) leaves the value as it is: nothing is sent.
    const std::optional<double> typed = readTypedNumber(text);
    const std::int32_t n = preferenceIndex(tag);
    if (n < 0) {
        if (!plug || !typed) return;
        plug->setParameterAutomated(tag, plug->plainToNormalized(tag, static_cast<float>(*typed)));
        return;
    }
    GlobalPreferences* prefs = preferences();
    const std::int32_t datatype = prefs->getSettingDatatype(n);
    if (datatype != PreferenceSetting::kInteger && datatype != PreferenceSetting::kReal) return;
    if (!typed) return;
    const double low = prefs->getSettingMinimum(n);
    const double high = prefs->getSettingMaximum(n);
    const double x = limitTyped(*typed, low, high);
    const char* name = prefs->getSettingName(n);
    if (datatype == PreferenceSetting::kReal) {
        prefs->setFloatValue(name, x);
        setPreferenceValue(
            n, valueCurveToNormalized(prefs->getSettingLaw(n), float(low), float(high), float(x)));
    } else {
        const std::int32_t i = truncToInt32(x);
        prefs->setIntValue(name, i);
        setPreferenceValue(n, static_cast<float>(i));
    }
}

float QorEd::getParameter(std::int32_t tag) {
    const std::int32_t n = preferenceIndex(tag);
    if (n < 0) return VGEditor::getParameter(tag);
    const GlobalPreferences* prefs = preferences();
    const JsonPtr item = prefs->findValueItem(prefs->getSettingName(n));
    switch (prefs->getSettingDatatype(n)) {
        case PreferenceSetting::kInteger:
            return cJSON_IsNumber(item.get()) ? static_cast<float>(item->valueint) : 0.0f;
        case PreferenceSetting::kReal:
            if (!cJSON_IsNumber(item.get())) return 0.0f;
            return valueCurveToNormalized(
                prefs->getSettingLaw(n), float(prefs->getSettingMinimum(n)),
                float(prefs->getSettingMaximum(n)), float(item->valuedouble));
        case PreferenceSetting::kText: {
            if (!cJSON_IsString(item.get())) return 0.0f;
            const std::int32_t count = prefs->getNumValues(n);
            for (std::int32_t m = 0; m < count; ++m) {
                const char* choice = prefs->getValueText(n, m);
                if (choice && std::strcmp(choice, item->valuestring) == 0)
                    return static_cast<float>(m);
            }
            return 0.0f;  // a value that is none of the choices reads as the first
        }
        default:
            return 0.0f;
    }
}

void QorEd::preferenceControlChanged(CControl* control) {
    if (!control) return;
    const std::int32_t n = preferenceIndex(control->getTag());
    if (n < 0) return;
    GlobalPreferences* prefs = preferences();
    const float v = control->getValue();
    const char* name = prefs->getSettingName(n);
    switch (prefs->getSettingDatatype(n)) {
        case PreferenceSetting::kInteger:
            prefs->setIntValue(name, truncToInt32(v));
            break;
        case PreferenceSetting::kReal:
            prefs->setFloatValue(
                name, valueCurveToPlain(prefs->getSettingLaw(n), float(prefs->getSettingMinimum(n)),
                                        float(prefs->getSettingMaximum(n)), v));
            break;
        case PreferenceSetting::kText:
            // A position that names no choice leaves the value as it is (setString of nothing).
            prefs->setString(name, prefs->getValueText(n, truncToInt32(v)));
            break;
        default:
            break;
    }
    setPreferenceValue(n, v);
}

void QorEd::setPreferenceValue(std::int32_t n, float value) {
    // The arrays are published before their size (release) and never shrink or move once sized,
    // so an index below the size read here (acquire) is safe to store into from any thread.
    if (n < 0 || n >= preferenceCount.load(std::memory_order_acquire)) return;
    const GlobalPreferences* prefs = preferences();
    if (!prefs || n >= prefs->getNumSettings()) return;  // no setting at that position
    preferenceCache[static_cast<std::size_t>(n)].store(value, std::memory_order_relaxed);
    preferenceDirty[static_cast<std::size_t>(n) / 32].fetch_or(
        std::uint32_t(1) << (static_cast<std::uint32_t>(n) % 32), std::memory_order_release);
}

// ---- Undo and redo buttons --------------------------------------------------------------------

void QorEd::updateUndoButtons() {
    if (!undoButton) {
        const std::int32_t i = findNextControlIndex(kGUIUndo, -1);
        undoButton = i >= 0 ? getControl(i) : nullptr;
    }
    if (!redoButton) {
        const std::int32_t i = findNextControlIndex(kGUIRedo, -1);
        redoButton = i >= 0 ? getControl(i) : nullptr;
    }
    if (!plug) return;
    if (undoButton) setUndoButtonActive(undoButton, plug->canUndo());
    if (redoButton) setUndoButtonActive(redoButton, plug->canRedo());
}

// ---- The idle cycle ---------------------------------------------------------------------------

void QorEd::doIdleStuff() {
    if (closed.load() || !isLayoutOpen()) return;
    auto viewLock = lockViews(frame);
    if (closed.load() || !isLayoutOpen()) return;  // closed while we waited for the lock

    // Rate limit: the GDI frame runs the cycle at most 30 times a second, the OpenGL frame once
    // per millisecond tick. 64-bit milliseconds: no overflow for the life of the machine.
    const std::uint64_t now = platform::tickCountMs();
    const std::uint64_t t = openGLMode ? now : now * 30 / 1000;
    if (t == lastIdleTick) return;
    lastIdleTick = t;

    // Layout: a new page mode, or anything that asked for a relayout.
    if (uiMode.load() != appliedUiMode && !layoutDirty.load()) refreshAndRedraw();
    if (layoutDirty.load()) {
        refreshAllControls();
        if (!openGLMode && frame) frame->invalid();
    }

    // The help bar follows the control under the pointer (not while a control is dragged); the
    // tooltip boxes follow the pointer and the fader it drags.
    if (frame) {
        CPoint where;
        frame->getCurrentMouseLocation(where);
        if (!editInProgress.load() && helpBarShown) {
            int tag = -1;
            findParameter(static_cast<int>(where.x), static_cast<int>(where.y), tag);
            getTooltipText(tag, tag);
        }
        idleMouseoverTooltip(where, now);
        idleSliderTooltip(where);
    }

    // MIDI learn: the armed controls blink (500 ms on, 500 ms off) until the map's learn target
    // is cleared (a controller was learnt, or another editor cancelled).
    if (learnArmedTag != -1) {
        const MIDIMap* map = midiMap();
        if (!map || map->learnTarget() == -1) {
            setLearnState(false);
            learnArmedTag = -1;
            learnControls.clear();
            refreshLearnMarks();
        } else {
            setLearnState(((now / 500) & 1) != 0);
        }
    }

    // Settings to controls, only after they changed (or after an open).
    const bool wheel = wheelDirty.exchange(false);
    const bool hide = hideMouseDirty.exchange(false);
    if (wheel || hide) {
        const float sensitivity = wheelSensitivity.load();
        const bool hiding = hideMouse.load();
        const std::int32_t count = getControlCount();
        for (std::int32_t i = 0; i < count; ++i) {
            CControl* control = getControl(i);
            if (!control) continue;
            // Sliders move over their whole range in 0..1; the wheel steps them finer.
            if (wheel)
                control->setWheelInc(control->isTypeOf("CSlider") ? sensitivity * 0.01f
                                                                  : sensitivity);
            if (hide) {
                if (auto* mouse = dynamic_cast<nControlMouse*>(control))
                    mouse->setHideMouse(hiding);
            }
            // A table is registered through its wrapper; it hands both on to its rows and cells.
            if (auto* wrapper = dynamic_cast<iControlWrapper*>(control)) {
                if (auto* table = dynamic_cast<nTable*>(wrapper->getWrappedControl())) {
                    table->setWheelIncrement(sensitivity);
                    table->setHideMouse(hiding);
                }
            }
        }
    }

    // Presets: a new file or folder shows in the menu; snapshots follow the plug-in object's
    // stacks (an edit meanwhile may have emptied its redo stack).
    if (presetMenuDirty && presetMenu) {
        presetMenuDirty = false;
        buildPresetMenu(presetMenu);
    }
    // A product editor asks for the program's name on the menu (after it renamed the program).
    if (programNameDirty) {
        programNameDirty = false;
        if (presetMenu && plug) {
            char name[256] = {};
            plug->getProgramName(name, sizeof name);
            presetMenu->setText(name);
            presetMenu->setValue(-1.0f);
            presetMenu->setDirty(true);
            if (!openGLMode && frame) frame->invalid();
        }
    }
    syncSnapshotStacks();

    idleHook();
    flushValueCache();
    if (frame && !inIdleStuff) frame->idle();
}
