/*
 * Passes the host's keys, wheel steps and idle calls to the frame, and edit gestures to the
 * plug-in object. The frame exists only while a subclass has the editor open, so the calls that
 * use it test it first. The idle paths share inIdleStuff, which keeps a long-running job's repaint
 * from being entered twice.
 */
#include "kit/gui/AEffGUIEditor.h"

#include "kit/gui/CFrame.h"
#include "kit/vst2/AudioEffect.h"

#include <mutex>

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

AEffGUIEditor::~AEffGUIEditor() = default;

bool AEffGUIEditor::getRect(ERect** r) {
    if (!r) return false;
    *r = &rect;
    return true;
}

bool AEffGUIEditor::open(void* ptr) { return AEffEditor::open(ptr); }

void AEffGUIEditor::close() { AEffEditor::close(); }

std::recursive_timed_mutex* AEffGUIEditor::viewLock() {
    return frame ? &frame->getViewLock() : nullptr;
}

void AEffGUIEditor::idle() {
    if (inIdleStuff || !frame) return;
    frame->idle();
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode) {
    // Only an answer of exactly 1 counts as used; another non-zero answer is reported to the host
    // as unused.
    return frame && frame->onKeyDown(keyCode) == 1;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode) {
    return frame && frame->onKeyUp(keyCode) == 1;
}

bool AEffGUIEditor::onWheel(float distance) {
    if (!frame) return false;
    CPoint where;
    frame->getCurrentMouseLocation(where);
    return frame->onWheel(where, kMouseWheelAxisY, distance, frame->getCurrentMouseButtons());
}

bool AEffGUIEditor::setKnobMode(std::int32_t mode) {
    setKnobModeGlobal(mode);
    return true;
}

std::int32_t AEffGUIEditor::getKnobMode() const { return getKnobModeGlobal(); }

void AEffGUIEditor::setParameter(VstInt32, float) {}

void AEffGUIEditor::beginEdit(std::int32_t index) {
    // An effect that is null or not an AudioEffectX fails the cast, and the gesture is dropped
    // silently.
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->beginEdit(index);
}

void AEffGUIEditor::endEdit(std::int32_t index) {
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->endEdit(index);
}

void AEffGUIEditor::doIdleStuff() {
    if (inIdleStuff) return;
    inIdleStuff = true;
    // The frame is called directly because this class's idle() returns at once while the flag is
    // set.
    if (frame) frame->idle();
    inIdleStuff = false;
}
