// The framework editor's construction, open, close and idle, the value cache and the full
// refresh after a build.

#include "framework/QorEd.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "core/Alerts.h"
#include "core/GlobalPreferences.h"
#include "core/PlugBase.h"
#include "device/MIDIMap.h"
#include "editor/CGFrame.h"
#include "editor/EditorCaches.h"
#include "editor/OGLFrame.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "widgets/CLineDial.h"
#include "widgets/CParamName.h"
#include "widgets/CPresetSubMenu.h"
#include "widgets/CText.h"
#include "widgets/nDarken.h"

namespace {

constexpr std::int32_t kWordBits = 32;
constexpr std::int32_t wordsFor(std::int32_t bits) {
    return (bits + kWordBits - 1) / kWordBits;
}

// ERect holds 16-bit edges.
std::int16_t rectEdge(float value) {
    return static_cast<std::int16_t>(std::clamp(value, 1.0f, 32767.0f));
}

// The editor rectangle of a layout of width x height at the zoom.
ERect editorRect(float zoom, float width, float height) {
    ERect r{};
    r.right = rectEdge(zoom * width);
    r.bottom = rectEdge(zoom * height);
    return r;
}

}  // namespace

void PrefControlListener::valueChanged(CControl* control) {
    if (editor && control) editor->preferenceControlChanged(control);
}

std::unique_lock<std::recursive_timed_mutex> QorEd::lockViews(CFrame* frame) {
    if (!frame) return {};
    return std::unique_lock(frame->getViewLock());
}

QorEd::QorEd(PlugBase* plug, const QorEdProduct& product)
    : VGEditor(plug, product.names), plug(plug), product(product), preferenceListener(this) {
    valueCache = std::make_unique<std::atomic<float>[]>(kValueCacheSize);
    valueDirty = std::make_unique<std::atomic<std::uint32_t>[]>(wordsFor(kValueCacheSize));
    preferenceCache = std::make_unique<std::atomic<float>[]>(kPreferenceCacheSize);
    preferenceDirty =
        std::make_unique<std::atomic<std::uint32_t>[]>(wordsFor(kPreferenceCacheSize));
    countPreferences();
    guiFrameTag_ = tagForName("kGUIFrame");

    // Values every editor and control of the process draws with.
    backgroundFillValue.store(0x03030303u);
    largeTextSize.store(15.0f);
    standardTextSize.store(14.0f);
    smallTextSize.store(13.0f);

    // The OpenGL switch: exactly "true" under the key turns the OpenGL frame and its bitmap
    // drawing off for every frame made from now on; anything else (no value, another text, a
    // text too long for the buffer) installs them.
    char disabled[32] = {};
    const bool off = GlobalPreferences::readRegistryStringAt(kOpenGLKey, kOpenGLValue, disabled,
                                                             sizeof disabled) &&
                     std::strcmp(disabled, "true") == 0;
    setOpenGLHooks(!off);
    enableFrameFactory();
}

void QorEd::countPreferences() {
    // The arrays hold kPreferenceCacheSize entries from the start and never move, so the count
    // may grow once the settings schema is loaded (a product may load it after its editor).
    const GlobalPreferences* prefs = preferences();
    const std::int32_t settings = prefs ? prefs->getNumSettings() : 0;
    preferenceCount.store(std::clamp(settings, 0, kPreferenceCacheSize), std::memory_order_release);
}

QorEd::~QorEd() {
    close();
    undoSnapshots.clear();
    redoSnapshots.clear();
}

bool QorEd::open(void* parent) {
    close();
    countPreferences();
    // The frame starts at the size the first layout pass gives it: a different size would be
    // drawn once and then resized and drawn again.
    expectLayoutSize();
    openLayout(parent, "ui");
    auto lock = lockViews(frame);
    // The frame factory falls back to a kit-drawn frame when OpenGL cannot start.
    openGLMode = dynamic_cast<OGLFrame*>(frame) != nullptr;
    const std::int32_t slot = plug ? plug->getCurrentABSlot() : 0;
    abSlotMask = 1u << static_cast<std::uint32_t>(((slot % 32) + 32) % 32);
    applyingState.store(false);
    layoutDirty.store(true);
    presetMenuDirty = true;
    wheelDirty.store(true);
    hideMouseDirty.store(true);
    closed.store(false);
    return true;
}

void QorEd::close() {
    {
        auto lock = lockViews(frame);
        closed.store(true);
        presetMenu = nullptr;
        currentPresetMenu = nullptr;
        setupPage = nullptr;
        contextMenu = nullptr;
        undoButton = nullptr;
        redoButton = nullptr;
        mouseoverTooltip = nullptr;
        tooltipSource = nullptr;
        toolTipsView = nullptr;
        sliderTooltip = nullptr;
        trackedFader = nullptr;
        learnControls.clear();
        // The map's learn target is shared by every instance of the product: only a learn this
        // editor armed is cancelled.
        const std::int32_t armed = std::exchange(learnArmedTag, -1);
        if (armed != -1) {
            if (MIDIMap* map = midiMap()) map->cancelLearnTarget(armed);
        }
    }
    VGEditor::close();
}

void QorEd::openGenericEditor(void* parent, std::int32_t fontBitmapId) {
    close();
    systemWindow = parent;
    setKnobMode(kLinearMode);
    frame = new CGFrame(CRect(0, 0, rect.right, rect.bottom), parent, this, platformFlag, nullptr);
    std::lock_guard lock(frame->getViewLock());
    CDIB* strip = getCachedBitmap(fontBitmapId);  // the cache keeps it; the fonts only refer
    CRect name(10, 10, 50, 20);
    CRect dial(10, 20, 50, 60);
    CRect value(10, 70, 50, 80);
    const std::int32_t count = plug ? plug->getNumParams() : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (i > 0 && i % 12 == 0) {
            for (CRect* r : {&name, &dial, &value}) {
                r->left = 10;
                r->right = 50;
                r->offset(0, 100);
            }
        }
        auto* label = new CParamName(name, this, i, strip, 0, this);
        auto* knob = new CLineDial(dial, this, i);
        auto* text = new CText(value, i, strip, 0, this);
        frame->addView(label);
        frame->addView(knob);
        frame->addView(text);
        const float v = plug->getParameter(i);
        knob->setValue(v);
        text->setValue(v);
        for (CRect* r : {&name, &dial, &value}) r->offset(50, 0);
    }
    afterBuild();
    finishBuild();
    for (std::int32_t i = 0; i < count; ++i) setParameter(i, getParameter(i));
}

void QorEd::idle() {
    if (!frame || !isLayoutOpen() || closed.load()) return;
    // Boxes are shown before the view lock is taken: a box waits for the user, and nothing
    // may wait while holding the lock.
    Alerts::instance().showPending();
    if (!frame || !isLayoutOpen() || closed.load()) return;
    auto lock = lockViews(frame);
    if (sizeDirty.exchange(false)) applyFrameSize();
    if (!openGLMode) doIdleStuff();
}

void QorEd::afterBuild() {
    if (!frame) return;
    auto* menu = new COptionMenu(CRect(0, 0, 0, 0), this, kGUIMIDILearn, nullptr, nullptr, 8);
    menu->setVisible(false);
    contextMenu = menu;
    frame->addView(menu);
}

void QorEd::setParameter(VstInt32 tag, float value) {
    if (tag == UndoEntry::kEditorBankState || tag == UndoEntry::kEditorPresetState) {
        restoreSnapshot(tag == UndoEntry::kEditorPresetState, value != 0.0f);
        return;
    }
    if (tag < 0 || tag >= kValueCacheSize) return;
    // The value first, then its bit (release): whoever takes the bit sees this value or a later.
    valueCache[tag].store(value, std::memory_order_relaxed);
    valueDirty[tag / kWordBits].fetch_or(1u << (tag % kWordBits), std::memory_order_release);
}

void QorEd::flushValueCache() {
    for (std::int32_t w = 0; w < wordsFor(kValueCacheSize); ++w) {
        std::uint32_t bits = valueDirty[w].exchange(0, std::memory_order_acquire);
        while (bits) {
            const std::int32_t tag = w * kWordBits + std::countr_zero(bits);
            bits &= bits - 1;
            showParameterValue(tag, valueCache[tag].load(std::memory_order_relaxed));
        }
    }
    const std::int32_t settings = preferenceCount.load();
    for (std::int32_t w = 0; w < wordsFor(settings); ++w) {
        std::uint32_t bits = preferenceDirty[w].exchange(0, std::memory_order_acquire);
        while (bits) {
            const std::int32_t n = w * kWordBits + std::countr_zero(bits);
            bits &= bits - 1;
            VGEditor::setParameter(kPreferenceTagBase + n,
                                   preferenceCache[n].load(std::memory_order_relaxed));
        }
    }
}

void QorEd::clearValueCache() {
    for (std::int32_t w = 0; w < wordsFor(kValueCacheSize); ++w)
        valueDirty[w].store(0, std::memory_order_relaxed);
    for (std::int32_t i = 0; i < kValueCacheSize; ++i)
        valueCache[i].store(0.0f, std::memory_order_relaxed);
}

bool QorEd::isValueDirty(std::int32_t tag) const {
    if (tag < 0 || tag >= kValueCacheSize) return false;
    return (valueDirty[tag / kWordBits].load(std::memory_order_acquire) >> (tag % kWordBits)) & 1u;
}

bool QorEd::helpBarFromSettings() const {
    const GlobalPreferences* prefs = preferences();
    return prefs && prefs->isText("Mouseover Help", "On");
}

float QorEd::refreshHelpBar() {
    helpBarShown = helpBarFromSettings();
    VGEditor::setParameter(kHideTooltips, helpBarShown ? 0.0f : 1.0f);
    return helpBarShown ? helpBarHeight : 0.0f;
}

void QorEd::applyWindowSize(float width, float height, float pagesBottom) {
    // The OpenGL frame draws at the user's zoom, kept within the monitor.
    if (auto* gl = dynamic_cast<OGLFrame*>(frame)) {
        const float clamped = clampZoom();
        gl->setZoom(clamped / gl->getContentScale());
    }

    // The window size the next idle applies.
    const float zoom = userZoom.load();
    sizeDirty.store(true);
    freeWidth.store(static_cast<std::int32_t>(zoom * width));
    rect = editorRect(zoom, width, height);

    // The page that holds the whole layout, and the resize grip in its bottom right corner.
    const auto place = [this](std::int32_t tag, const CRect& r) {
        if (tag < 0) return;
        const std::int32_t index = findNextControlIndex(tag, -1);
        if (index < 0) return;
        if (CControl* control = getControl(index)) {
            control->setViewSize(r);
            control->setMouseableArea(r);
        }
    };
    place(guiFrameTag_, CRect(0, 0, width, height));
    place(kGUIResize, CRect(width - 18, height - 18, width, height));

    // The bypass overlay and the settings veil cover the pages. The overlay keeps its mouse
    // area; the veil's follows (it takes the click that closes the settings).
    CRect cover(0, 32, width, pagesBottom);
    cover.normalize();
    const auto first = [this](std::int32_t tag, auto isWanted) -> CControl* {
        for (std::int32_t i = findNextControlIndex(tag, -1); i >= 0;
             i = findNextControlIndex(tag, i)) {
            if (CControl* control = getControl(i); control && isWanted(control)) return control;
        }
        return nullptr;
    };
    if (CControl* overlay =
            first(-1, [](CControl* c) { return dynamic_cast<nBypassOverlay*>(c) != nullptr; })) {
        overlay->setViewSize(cover);
        overlay->setDirty(true);
    }
    if (CControl* veil =
            first(kGUISetup, [](CControl* c) { return dynamic_cast<nDarken*>(c) != nullptr; })) {
        veil->setViewSize(cover);
        veil->setMouseableArea(cover);
    }
}

void QorEd::expectLayoutSize() {
    // As applyWindowSize does it for refreshAllControls' sizes; the OpenGL frame may still clamp
    // the zoom to its monitor, and then the layout pass resizes the window as it always did.
    const float zoom = userZoom.load();
    const auto width = static_cast<float>(static_cast<std::int32_t>(designWidth));
    const float height =
        layoutHeightFromSettings() + (helpBarFromSettings() ? helpBarHeight : 0.0f);
    rect = editorRect(zoom, width, height);
    currentRect = rect;
}

bool QorEd::getRect(ERect** r) {
    if (!frame) expectLayoutSize();
    return VGEditor::getRect(r);
}

void QorEd::refreshPresetMenu() {
    const std::int32_t index = findNextControlIndex(kGUIPresetMenu, -1);
    CPresetSubMenu* menu = index >= 0 ? dynamic_cast<CPresetSubMenu*>(getControl(index)) : nullptr;
    if (menu != presetMenu) presetMenuDirty = true;
    presetMenu = menu;
    if (presetMenu) presetMenu->setTransparency(true);
    onPresetChanged();
}

void QorEd::pushDefaultsAndDeviceValues() {
    if (!plug) return;
    for (std::int32_t i = 0; i < getControlCount(); ++i) {
        if (CControl* control = getControl(i))
            control->setDefaultValue(plug->getParameterDefault(getControlTag(i)));
    }
    // Every device value through the cache: the flush of this cycle shows them.
    const std::int32_t count = std::min(product.numParams, kValueCacheSize);
    for (std::int32_t i = 0; i < count; ++i) setParameter(i, plug->getParameter(i));
}

void QorEd::refreshAllControls() {
    auto lock = lockViews(frame);
    if (frame) frame->setBackgroundColor(CColor(3, 3, 3, 255));
    appliedUiMode = uiMode.load();
    layoutDirty.store(false);

    const float helpBar = refreshHelpBar();
    const float width = static_cast<float>(static_cast<std::int32_t>(designWidth));
    // The covers end above the help bar.
    applyWindowSize(width, designHeight + helpBar, designHeight);

    // The layout's preset menu, when it has one; it is filled by the next idle.
    refreshPresetMenu();

    pushDefaultsAndDeviceValues();
    setParameter(kGUIMode, static_cast<float>(appliedUiMode));
    setParameter(kGUIABMenu, static_cast<float>(plug ? plug->getCurrentABSlot() : 0));
    updateUndoButtons();
    refreshLearnMarks();
    VGEditor::setParameter(kGUISetup, setupShown ? 1.0f : 0.0f);
    if (plug) plug->readPreferences();
}

void QorEd::refreshAndRedraw() {
    refreshAllControls();
    auto lock = lockViews(frame);
    if (!openGLMode && frame) frame->invalid();
}

void QorEd::beginEdit(std::int32_t index) {
    editInProgress.store(true);
    VGEditor::beginEdit(index);
}

void QorEd::endEdit(std::int32_t index) {
    VGEditor::endEdit(index);
    updateUndoButtons();
    editInProgress.store(false);
    tooltipStartTick = 0;
}

void QorEd::findParameter(int x, int y, int& tag) {
    tag = -1;
    if (frame) VGEditor::findParameter(x, y, tag);
}

void QorEd::setParameterPlain(std::int32_t index, float value) {
    if (plug) plug->setParameterPlain(index, value, false);
}

void QorEd::setParameterPlainAsUndoGroup(std::int32_t index, float value) {
    if (plug) plug->setParameterPlainAsUndoGroup(index, value, false);
}

void QorEd::setParameterWithEdit(std::int32_t index, float value) {
    if (plug) plug->setParameterWithEdit(index, value, false);
}

void QorEd::setParameterAsUndoGroup(std::int32_t index, float value) {
    if (plug) plug->setParameterAsUndoGroup(index, value, false);
}

GlobalPreferences* QorEd::preferences() const {
    return plug ? plug->getGlobalPreferences() : nullptr;
}

MIDIMap* QorEd::midiMap() const {
    return product.midiMap ? product.midiMap() : nullptr;
}
