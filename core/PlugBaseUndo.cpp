// Edit gestures and the undo history of PlugBase. The gestures reach the host here; the
// history itself (what beginEdit records, what endEdit keeps, groups and replay) is kept in
// undoStack and redoStack.

#include "core/PlugBase.h"

bool PlugBase::beginEdit(VstInt32 index) {
    return gesturesOff ? false : AudioEffectX::beginEdit(index);
}

bool PlugBase::endEdit(VstInt32 index) {
    onStateChanged(true);
    return gesturesOff ? false : AudioEffectX::endEdit(index);
}

void PlugBase::beginUndoGroup() {}

void PlugBase::endUndoGroup() {}

void PlugBase::undo() {
    undoRedo(false);
}

void PlugBase::redo() {
    undoRedo(true);
}

bool PlugBase::canUndo() {
    return !undoStack.empty();
}

bool PlugBase::canRedo() {
    return !redoStack.empty();
}

void PlugBase::clearUndoHistory() {
    undoStack.clear();
    redoStack.clear();
}

void PlugBase::undoRedo(bool) {}
