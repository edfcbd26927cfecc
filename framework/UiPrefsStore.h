#pragma once
// The "uiprefs" store: UI-only settings kept in the plug-in object's default-state file.
//
// The default-state file holds a state document (JSON text, plain or in the "ZIP " envelope);
// its root object may carry a member "uiprefs", an object of groups. A group is an object (or an
// array) of items, and an item is an object whose "value" (a number) is what is stored and whose
// "category" (an integer) links items of different groups. Which groups and items exist is given
// by the settings tree of the UI preferences control; the store only moves values between that
// tree and the file, and never adds or removes a group or an item of the tree.
//
// Everything here runs on the GUI thread. Failures to read or write the file are silent.

#include <cstdint>
#include <functional>

#include "core/JsonText.h"

class PlugBaseJSON;

// The state document of the default-state file: the file is created from the current state
// first when there is none; then it is read (at most PlugBaseJSON::kMaxStateBytes, also
// after unwrapping) and parsed. Null when there is no path, the file cannot be read, is too
// large, is a broken envelope, or does not hold a JSON object.
JsonPtr readDefaultState(PlugBaseJSON& plug);

// Writes the document as formatted JSON text (no envelope, no terminating zero) over the
// default-state file, through a temporary file renamed over it. False when nothing was written.
bool writeDefaultState(PlugBaseJSON& plug, const cJSON* document);

// For every item of target, in order, the item of source with the same name (the member after
// the previous match when its name is the same, else the first whose name matches without
// regard to case; elements of arrays pair by position): when both have a number "value", the
// target's takes the source's. Non-finite source values are ignored.
void copyItemValues(const cJSON* source, cJSON* target);

// For every group of target, the same-named group of source (found as in copyItemValues) gives
// its item values (copyItemValues). Nothing for a null argument.
void mergeJsonObject(const cJSON* source, cJSON* target);

// The store operations of the UI preferences control over its settings tree.
class UiPrefsStore {
public:
    // tree: the control's settings tree (an object of groups), not owned, outlives the store.
    // changed: what the control does after values were loaded into the tree (tell its listener,
    // redraw); may be empty.
    UiPrefsStore(PlugBaseJSON& plug, cJSON* tree, std::function<void()> changed = {});

    // The file's "uiprefs" into the tree (only values of items both hold), then changed().
    // Nothing without "uiprefs".
    void loadAllUiPrefs();
    // The whole tree becomes the file's "uiprefs".
    void saveAllUiPrefs();
    // The file's group of the same name as the tree's group number index into that group, then
    // changed(). Nothing when either group is missing.
    void loadGroupUiPrefs(std::int32_t index);
    // The tree's group number index replaces the same-named group of the file's "uiprefs" (only
    // when the file has "uiprefs").
    void saveGroupUiPrefs(std::int32_t index);
    // For every item of group with an integer "category": every item of the same category in
    // the other groups of the tree (only in `only` when it is given) that has a number "value"
    // takes this item's value (0 when it has none).
    void propagateCategoryValue(const cJSON* group, const cJSON* only = nullptr);

    cJSON* tree() const { return tree_; }

private:
    PlugBaseJSON& plug_;
    cJSON* tree_;
    std::function<void()> changed_;
};
