#include "editor/VGEditor.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/ParamNameRegistry.h"
#include "editor/CGFrame.h"
#include "editor/EditorCaches.h"
#include "editor/TrueTypeTextRenderer.h"
#include "faces/CHighlightControl.h"
#include "faces/iCGinterface.h"
#include "faces/iControl.h"
#include "faces/iControlWrapper.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/TextRenderer.h"
#include "kit/vst2/AudioEffect.h"
#include "platform/Clock.h"

namespace {

// Editors alive in the process; the last one to go empties the shared caches. Editors of two
// plug-in instances may be made and destroyed on different threads.
std::atomic<std::int32_t> liveEditors{0};

// The colour of a highlight group: groups start at -1 (black), then red, blue, green, yellow,
// and round again. Any group maps into the palette, negative ones included.
CColor groupColour(std::int32_t group) {
    static constexpr CColor palette[5] = {
        {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 255, 0, 255}};
    const std::int64_t index = ((std::int64_t(group) + 1) % 5 + 5) % 5;
    return palette[index];
}

// The kit's text renderer over the editor's fonts, one for the process (or for the plug-in
// module). It stays installed after the last editor has gone (its fonts then come back into the
// cache on demand). It goes at exit, or when a host unloads the module, and takes itself out of
// the kit first, so later text falls back to the kit's box renderer instead of a dead object.
TrueTypeTextRenderer& trueTypeTextRenderer() {
    struct Installed {
        TrueTypeTextRenderer renderer;
        ~Installed() {
            if (&textRenderer() == &renderer) setTextRenderer(nullptr);
        }
    };
    static Installed installed;
    return installed.renderer;
}

// A decimal number at the start of text, read in the C locale whatever the host set: leading
// white space and one '+' are skipped, the longest number prefix is taken. Text that starts with
// no number, a number out of the float range, infinities and NaN read as none.
std::optional<float> readDecimal(const char* text) {
    if (!text) return std::nullopt;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    if (*p == '+' && p[1] != '-') ++p;
    const char* end = p;
    while (*end) ++end;
    float value = 0.0f;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

VGEditor::VGEditor(AudioEffect* effect, const ParamNameRegistry* names)
    : AEffGUIEditor(effect), tagNames(names ? names : &paramNameRegistry()) {
    // The plug-in object owns its editor from here on (and marks that it has one).
    if (effect) effect->setEditor(this);
    lastTicks = platform::tickCountMs();
    rect = ERect{0, 0, 828, 1184};
    currentRect = rect;
    liveEditors.fetch_add(1);
    // The kit's texts are drawn in the editor's fonts while an editor is alive and after.
    setTextRenderer(&trueTypeTextRenderer());
}

VGEditor::~VGEditor() {
    // Views die with their frame before the caches they draw from are emptied.
    if (frame) VGEditor::close();
    if (liveEditors.fetch_sub(1) == 1) {
        clearBitmapCache();
        clearFontCache();
    }
}

std::int32_t VGEditor::liveEditorCount() {
    return liveEditors.load();
}

// ---- The kit editor's operations
// -----------------------------------------------------------------

bool VGEditor::getRect(ERect** r) {
    if (r) *r = &currentRect;
    return true;
}

void VGEditor::close() {
    layoutOpen = false;
    if (CFrame* old = frame) {
        {
            // The tree is taken apart under its lock: nothing may draw or deliver an event into it
            // once the editor has let go. The frame's own lock must be free before it is deleted.
            std::lock_guard lock(old->getViewLock());
            old->setFocusView(nullptr);
            frame = nullptr;
            resetControlIndex();
        }
        delete old;
    }
    frame = nullptr;
    resetControlIndex();
    currentRect = rect;
    AEffGUIEditor::close();
}

void VGEditor::idle() {
    if (inIdleStuff) return;
    if (frame) frame->idle();
}

bool VGEditor::onKeyDown(VstKeyCode& keyCode) {
    // Tab belongs to the host (it moves the focus between its own windows).
    if (keyCode.virt == VKEY_TAB) return false;
    return AEffGUIEditor::onKeyDown(keyCode);
}

bool VGEditor::onKeyUp(VstKeyCode& keyCode) {
    if (keyCode.virt == VKEY_TAB) return false;
    return AEffGUIEditor::onKeyUp(keyCode);
}

void VGEditor::setParameter(VstInt32 tag, float value) {
    if (!frame) return;
    for (std::int32_t i = findNextControlIndex(tag, -1); i >= 0; i = findNextControlIndex(tag, i)) {
        CControl* control = controls[std::size_t(i)];
        control->setValue(value);
        control->setDirty(true);
    }
}

// ---- CControlListener
// ----------------------------------------------------------------------------

void VGEditor::valueChanged(CControl* control) {
    if (!control || !effect) return;
    effect->setParameterAutomated(control->getTag(), control->getValue());
}

std::int32_t VGEditor::controlModifierClicked(CControl*, std::int32_t) {
    return 0;
}

// ---- iVSTFrameCallbackInterface
// ------------------------------------------------------------------

void VGEditor::findParameter(int x, int y, int& tag) {
    CFrame* f = frame;
    if (!f) return;
    std::lock_guard lock(f->getViewLock());
    CView* view = f->getViewAt(CPoint(float(x), float(y)), true);
    if (auto* control = dynamic_cast<CControl*>(view)) tag = control->getTag();
}

int VGEditor::onFrameEvent(int kind, int value) {
    if (frameCallback) return frameCallback->onFrameEvent(kind, value);
    if (kind == 1) {
        if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) {
            const float zoom = getZoom();
            fx->sizeWindow(int(zoom * float(rect.right - rect.left)),
                           int(zoom * float(rect.bottom - rect.top)));
        }
    }
    return 0;
}

// ---- Opening
// -------------------------------------------------------------------------------------

bool VGEditor::openLayout(void* parent, const char* resourceName) {
    // A second open without a close replaces the open frame rather than leaking it.
    if (frame) close();
    systemWindow = parent;
    setKnobMode(kLinearMode);
    rect = ERect{0, 0, rect.bottom, rect.right};
    frame = createFrame(CRect(0, 0, rect.right, rect.bottom), parent);
    if (CFrame* f = frame) {
        f->setDropActive(false);
        // The build runs under the tree's lock: the window may already deliver events.
        std::lock_guard lock(f->getViewLock());
        loadLayoutResource(resourceName);
    } else {
        loadLayoutResource(resourceName);
    }
    layoutOpen = true;
    return true;
}

CFrame* VGEditor::createFrame(const CRect& r, void* parent) {
    if (useFrameFactory.load()) {
        if (FrameFactoryHook hook = frameFactoryHook.load())
            return hook(this, r, parent, platformFlag);
    }
    return new CGFrame(r, parent, this, platformFlag, this);
}

bool VGEditor::openWithPlatformFlag(void* parent, bool flag) {
    platformFlag = flag;
    return open(parent);
}

void VGEditor::openGenericEditor(void*, std::int32_t) {}

// ---- Highlights
// ----------------------------------------------------------------------------------

void VGEditor::setTagHighlight(std::int32_t tag, bool on, std::int32_t group) {
    const CColor colour = groupColour(group);
    if (on)
        highlightGroups[tag] = group;
    else
        highlightGroups.erase(tag);
    for (std::int32_t i = findNextControlIndex(tag, -1); i >= 0; i = findNextControlIndex(tag, i)) {
        CControl* control = controls[std::size_t(i)];
        if (auto* highlight = dynamic_cast<CHighlightControl*>(control)) {
            highlight->setHighlight(on, colour);
            control->setDirty(true);
        }
    }
}

void VGEditor::setTagStrongHighlight(std::int32_t tag, bool on, std::int32_t kind) {
    const CColor colour = (kind & 1) ? CColor{255, 0, 255, 255} : CColor{0, 255, 255, 255};
    for (std::int32_t i = findNextControlIndex(tag, -1); i >= 0; i = findNextControlIndex(tag, i)) {
        CControl* control = controls[std::size_t(i)];
        if (auto* highlight = dynamic_cast<CHighlightControl*>(control)) {
            highlight->setStrongHighlight(on, colour);
            control->setDirty(true);
        }
    }
}

void VGEditor::reapplyHighlights() {
    // A copy: an override of setTagHighlight may change the map while it is walked.
    const auto groups = highlightGroups;
    for (const auto& [tag, group] : groups) setTagHighlight(tag, true, group);
}

// ---- Size
// ----------------------------------------------------------------------------------------

void VGEditor::setZoom(float) {}

float VGEditor::getZoom() {
    return 1.0f;
}

void VGEditor::applyFrameSize() {
    if (CFrame* f = frame) {
        f->setSize(float(rect.right - rect.left), float(rect.bottom - rect.top));
        const CRect& real = f->getViewSize();
        currentRect.top = 0;
        currentRect.left = 0;
        currentRect.right = VstInt16(real.getWidth());
        currentRect.bottom = VstInt16(real.getHeight());
    }
    onFrameEvent(1, 0);
}

// ---- Parameter queries
// ---------------------------------------------------------------------------

void VGEditor::getParameterDisplayText(std::int32_t tag, char* text, std::size_t size, std::int32_t,
                                       std::int32_t) {
    if (!text || !size) return;
    text[0] = 0;
    if (effect) effect->getParameterDisplay(tag, text, size);
}

void VGEditor::getParameterDisplay(std::int32_t tag, char* text, std::size_t size) {
    getParameterDisplayText(tag, text, size, 0, -1);
}

float VGEditor::getParameter(std::int32_t tag) {
    return effect ? effect->getParameter(tag) : 0.0f;
}

void VGEditor::getParameterName(std::int32_t tag, char* text, std::size_t size) {
    if (!text || !size) return;
    text[0] = 0;
    if (effect) effect->getParameterName(tag, text, size);
}

void VGEditor::setParameterFromText(std::int32_t tag, const char* text) {
    // A text that is no number leaves the parameter as it is.
    const std::optional<float> typed = readDecimal(text);
    if (effect && typed) effect->setParameterAutomated(tag, *typed);
}

void VGEditor::getParameterLabel(std::int32_t tag, char* text, std::size_t size) {
    if (!text || !size) return;
    text[0] = 0;
    if (effect) effect->getParameterLabel(tag, text, size);
}

// ---- Tag index
// -----------------------------------------------------------------------------------

void VGEditor::finishBuild() {
    resetControlIndex();
    if (CFrame* f = frame) {
        auto* walkable = dynamic_cast<iCGinterface*>(f);
        registerViews(walkable ? walkable->getFirstView() : f->getFirstChild());
        indexedFrame = f;
        indexedGeneration = f->getTreeGeneration();
    }
    reapplyHighlights();
}

void VGEditor::registerControl(CControl* control, std::int32_t tag) {
    tagPositions[tag].push_back(std::int32_t(controls.size()));
    controls.push_back(control);
    controlTags.push_back(tag);
}

void VGEditor::registerViews(CCView* first) {
    for (CCView* node = first; node; node = node->pNext) {
        CView* view = node->pView;
        if (!view) continue;
        if (auto* control = dynamic_cast<CControl*>(view))
            registerControl(control, control->getTag());
        if (auto* tagged = dynamic_cast<iControl*>(view)) {
            std::unique_ptr<iControlWrapper> wrapper;
            if (const auto kept = reusableWrappers.find(tagged); kept != reusableWrappers.end())
                wrapper = std::move(kept->second);
            else
                wrapper = std::make_unique<iControlWrapper>(tagged);
            registerControl(wrapper.get(), tagged->getTag());
            ownedWrappers.push_back(std::move(wrapper));
        }
        // A table's rows and cells are the table's: it gives them their values.
        if (auto* container = dynamic_cast<iCGinterface*>(view);
            container &&
            !(view->isContainer() && static_cast<CViewContainer*>(view)->hasPrivateChildren()))
            registerViews(container->getFirstView());
    }
}

void VGEditor::resetControlIndex() {
    controls.clear();
    controlTags.clear();
    tagPositions.clear();
    ownedWrappers.clear();
    indexedFrame = nullptr;
}

void VGEditor::refreshControlIndex() {
    CFrame* f = frame;
    if (!f || f != indexedFrame || f->getTreeGeneration() == indexedGeneration) return;
    // The old pointers are not followed: any of them may be gone.
    for (auto& wrapper : ownedWrappers) {
        const iControl* wrapped = wrapper->getWrappedControl();
        reusableWrappers.emplace(wrapped, std::move(wrapper));
    }
    ownedWrappers.clear();
    controls.clear();
    controlTags.clear();
    tagPositions.clear();
    auto* walkable = dynamic_cast<iCGinterface*>(f);
    registerViews(walkable ? walkable->getFirstView() : f->getFirstChild());
    reusableWrappers.clear();
    indexedGeneration = f->getTreeGeneration();
}

CControl* VGEditor::getControl(std::int32_t index) {
    if (!frame || index < 0) return nullptr;
    refreshControlIndex();
    if (std::size_t(index) < controls.size()) return controls[std::size_t(index)];
    return dynamic_cast<CControl*>(frame->getView(index));
}

std::int32_t VGEditor::getControlTag(std::int32_t index) {
    refreshControlIndex();
    if (index < 0 || std::size_t(index) >= controlTags.size()) return -1;
    return controlTags[std::size_t(index)];
}

std::int32_t VGEditor::findNextControlIndex(std::int32_t tag, std::int32_t after) {
    refreshControlIndex();
    const auto found = tagPositions.find(tag);
    if (found == tagPositions.end()) return -1;
    const std::vector<std::int32_t>& positions = found->second;
    const auto next =
        after < 0 ? positions.begin() : std::upper_bound(positions.begin(), positions.end(), after);
    return next == positions.end() ? -1 : *next;
}

float VGEditor::getTagValue(std::int32_t tag) {
    const std::int32_t i = findNextControlIndex(tag, -1);
    return i < 0 ? -1.0f : controls[std::size_t(i)]->getValue();
}

std::int32_t VGEditor::getControlCount() {
    refreshControlIndex();
    return std::int32_t(controls.size());
}

void VGEditor::rebuildTagIndex() {
    refreshControlIndex();
    controlTags.resize(controls.size());
    tagPositions.clear();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        controlTags[i] = controls[i]->getTag();
        tagPositions[controlTags[i]].push_back(std::int32_t(i));
    }
}

CView* VGEditor::createControl(const char*, const CRect&, CControlListener*, std::int32_t, CFrame*,
                               const CPoint&, const CPoint&, char**) {
    return nullptr;
}

std::int32_t VGEditor::tagForName(const char* name) const {
    return name ? tagNames->idForName(name) : -1;
}
