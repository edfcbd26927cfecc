/*
 * Core of the framework editor: construction, forwarding to VGEditor, and access to the
 * preferences and the MIDI map. Opening, closing, edit brackets and parameter lookup go straight
 * to the base class. Changes of preference controls come in through PrefControlListener, which
 * passes them to the editor it was built with.
 */
#include "editor/framework/QorEd.h"

#include "core/PlugBase.h"
#include "device/MIDIMap.h"

void PrefControlListener::valueChanged(CControl* control) {
    if (editor && control) editor->preferenceControlChanged(control);
}

void setOpenGLHooks(FrameFactoryHook, BitmapDrawHook) {}

QorEd::QorEd(PlugBase* plug, const QorEdProduct& product)
    : VGEditor(plug, product.names), plug(plug), product(product), preferenceListener(this) {
    // Both arrays start zeroed, since make_unique value-initialises its elements.
    valueCache = std::make_unique<std::atomic<float>[]>(kValueCacheSize);
    // Sized at one bit per cached value in 32-bit words, rounded up: 32 values need 1 word, 33
    // need (33 + 31) / 32 = 2.
    valueDirty = std::make_unique<std::atomic<std::uint32_t>[]>((kValueCacheSize + 31) / 32);
    guiFrameTag_ = tagForName("kGUIFrame");
}

QorEd::~QorEd() = default;

bool QorEd::open(void* parent) {
    return VGEditor::open(parent);
}
void QorEd::close() {
    VGEditor::close();
}
void QorEd::idle() {}
void QorEd::setParameter(VstInt32, float) {}
void QorEd::afterBuild() {}
void QorEd::beginEdit(std::int32_t index) {
    VGEditor::beginEdit(index);
}
void QorEd::endEdit(std::int32_t index) {
    VGEditor::endEdit(index);
}
void QorEd::findParameter(int x, int y, int& tag) {
    VGEditor::findParameter(x, y, tag);
}
void QorEd::refreshAllControls() {}
void QorEd::refreshAndRedraw() {
    refreshAllControls();
}
void QorEd::setParameterPlain(std::int32_t, float) {}
void QorEd::setParameterPlainAsUndoGroup(std::int32_t, float) {}
void QorEd::setParameterWithEdit(std::int32_t, float) {}
void QorEd::setParameterAsUndoGroup(std::int32_t, float) {}
void QorEd::clearValueCache() {}
void QorEd::flushValueCache() {}
bool QorEd::isValueDirty(std::int32_t) const {
    return false;
}

// Null when the editor has no plug, so callers must check.
GlobalPreferences* QorEd::preferences() const {
    return plug ? plug->getGlobalPreferences() : nullptr;
}

// The product may leave its midiMap callback unset; the result is then null.
MIDIMap* QorEd::midiMap() const {
    return product.midiMap ? product.midiMap() : nullptr;
}
