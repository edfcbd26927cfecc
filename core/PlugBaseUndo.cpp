// Edit gestures and the undo history of PlugBase.
//
// beginEdit notes a parameter's value before an edit and endEdit drops the note again when the
// value did not change, so every entry on the undo stack is a real change. Groups are bracketed
// by kGroupOpen/kGroupClose and undo or redo as one step. Undo moves entries to the redo stack
// with the value they replace, and redo moves them back.
//
// Locking: undoLock guards the stacks and the group depth only. Values are read and applied,
// and the host and the editor are called, with the lock released, so a host that calls back
// into the object from another thread (while holding its own lock) cannot deadlock with us.
// An undo step is taken off its stack whole and its reverse entries pushed whole, so entries
// recorded meanwhile by another thread never split a group.

#include <algorithm>

#include "core/PlugBase.h"

using Guard = std::lock_guard<std::recursive_mutex>;

namespace {

bool isEditorEntry(VstInt32 index) {
    return index == UndoEntry::kEditorPresetState || index == UndoEntry::kEditorBankState;
}

}  // namespace

float PlugBase::currentUndoValue(VstInt32 index) {
    if (!validParam(index)) return 0.0f;
    if (index == abParamIndex)
        return plainToNormalized(index, static_cast<float>(getCurrentABSlot()));
    return params[static_cast<std::size_t>(index)].normalized;
}

void PlugBase::pushUndoEntry(VstInt32 index, float value) {
    Guard guard(undoLock);
    undoStack.push_back({index, value});
}

void PlugBase::clearRedoStack() {
    Guard guard(undoLock);
    redoStack.clear();
}

void PlugBase::finishUndoEntry(VstInt32 index, float current) {
    Guard guard(undoLock);
    const auto nearest = std::find_if(undoStack.rbegin(), undoStack.rend(),
                                      [index](const UndoEntry& e) { return e.index == index; });
    if (nearest != undoStack.rend() && nearest->value == current) {
        undoStack.erase(std::next(nearest).base());
        return;
    }
    if (!undoing) redoStack.clear();
}

void PlugBase::closeUndoBracket(VstInt32 openIndex, VstInt32 closeIndex) {
    Guard guard(undoLock);
    if (!undoStack.empty() && undoStack.back().index == openIndex)
        undoStack.pop_back();
    else
        undoStack.push_back({closeIndex, 0.0f});
}

bool PlugBase::beginEdit(VstInt32 index) {
    if (isEditorEntry(index))
        pushUndoEntry(index, 0.0f);
    else if (validParam(index))
        pushUndoEntry(index, currentUndoValue(index));
    return gesturesOff ? false : AudioEffectX::beginEdit(index);
}

bool PlugBase::endEdit(VstInt32 index) {
    if (isEditorEntry(index))
        clearRedoStack();
    else if (validParam(index))
        finishUndoEntry(index, currentUndoValue(index));
    onStateChanged(true);
    return gesturesOff ? false : AudioEffectX::endEdit(index);
}

void PlugBase::beginUndoGroup() {
    Guard guard(undoLock);
    if (undoGroupDepth++ == 0) undoStack.push_back({UndoEntry::kGroupOpen, 0.0f});
}

void PlugBase::endUndoGroup() {
    Guard guard(undoLock);
    if (undoGroupDepth == 0) return;  // an end without a begin closes nothing
    if (--undoGroupDepth == 0) closeUndoBracket(UndoEntry::kGroupOpen, UndoEntry::kGroupClose);
}

void PlugBase::undo() {
    undoRedo(false);
}

void PlugBase::redo() {
    undoRedo(true);
}

bool PlugBase::canUndo() {
    Guard guard(undoLock);
    return !undoStack.empty();
}

bool PlugBase::canRedo() {
    Guard guard(undoLock);
    return !redoStack.empty();
}

void PlugBase::clearUndoHistory() {
    Guard guard(undoLock);
    undoStack.clear();
    redoStack.clear();
    ++undoHistoryEpoch;
    // A group still being recorded keeps its opening marker, so what it records stays one step.
    if (undoGroupDepth > 0) undoStack.push_back({UndoEntry::kGroupOpen, 0.0f});
}

std::vector<UndoEntry> PlugBase::undoEntries() const {
    Guard guard(undoLock);
    return undoStack;
}

std::vector<UndoEntry> PlugBase::redoEntries() const {
    Guard guard(undoLock);
    return redoStack;
}

void PlugBase::applyUndoEntry(const UndoEntry& entry, bool redo) {
    if (isEditorEntry(entry.index)) {
        // The editor restores the snapshot the entry stands for.
        if (editor) editor->setParameter(entry.index, redo ? 1.0f : 0.0f);
    } else if (validParam(entry.index)) {
        applyParameterValue(entry.index, entry.value, true);
    }
}

void PlugBase::undoRedo(bool redo) {
    // Take one step off the source: a single entry, or everything from a closing marker down
    // to its opening one (undo meets kGroupClose first, redo kGroupOpen). Brackets are counted,
    // so a group that another thread's group enclosed still goes as one outermost step.
    std::vector<UndoEntry> step;
    std::uint32_t epoch = 0;
    {
        Guard guard(undoLock);
        // While a group is being recorded its entries are not a step yet.
        if (undoGroupDepth > 0) return;
        epoch = undoHistoryEpoch;
        std::vector<UndoEntry>& source = redo ? redoStack : undoStack;
        const VstInt32 opens = redo ? UndoEntry::kGroupOpen : UndoEntry::kGroupClose;
        const VstInt32 closes = redo ? UndoEntry::kGroupClose : UndoEntry::kGroupOpen;
        int depth = 0;
        do {
            if (source.empty()) break;
            step.push_back(source.back());
            source.pop_back();
            if (step.back().index == opens) ++depth;
            if (step.back().index == closes && depth > 0) --depth;
        } while (depth > 0);
    }
    if (step.empty()) return;

    undoing = true;
    std::vector<UndoEntry> reverse;
    reverse.reserve(step.size());
    for (const UndoEntry& entry : step) {
        reverse.push_back({entry.index, currentUndoValue(entry.index)});
        applyUndoEntry(entry, redo);
    }
    {
        Guard guard(undoLock);
        // A history cleared meanwhile gets no entries from before the clear.
        if (epoch == undoHistoryEpoch) {
            std::vector<UndoEntry>& target = redo ? undoStack : redoStack;
            target.insert(target.end(), reverse.begin(), reverse.end());
        }
    }
    undoing = false;
}
