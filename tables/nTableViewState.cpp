// The table's view state (its vertical scroll position inside the editor's UI state), the
// MIDI-learn walks over the cells of its rows, and the column geometry the container edits.

#include <cjson/cJSON.h>

#include <cmath>
#include <mutex>

#include "core/JsonText.h"
#include "core/ParamNameRegistry.h"
#include "core/PlugBaseJSON.h"
#include "editor/VGEditor.h"
#include "faces/nCanMIDILearn.h"
#include "kit/gui/CControl.h"
#include "tables/nTable.h"
#include "tables/nTableRow.h"

namespace {

// The name the product registered for the table's tag: the product's own registry when the
// editor's plug-in object keeps one, else the process-wide one. Null when the tag has none.
const char* registeredTagName(const nTable& table) {
    const std::int32_t tag = table.iControl::getTag();
    if (VGEditor* editor = table.getEditor())
        if (auto* plug = dynamic_cast<PlugBaseJSON*>(editor->getEffect()))
            return plug->paramNames().nameForId(tag);
    return paramNameForId(tag);
}

// The learnable face of a cell that is also a control, else null.
nCanMIDILearn* learnableControl(CView* cell) {
    if (!dynamic_cast<CControl*>(cell)) return nullptr;
    return dynamic_cast<nCanMIDILearn*>(cell);
}

std::int32_t controlTag(CView* cell) {
    return static_cast<CControl*>(cell)->getTag();
}

}  // namespace

// ---- view state ----------------------------------------------------------------------------

void nTable::writeStateJSON(cJSON* object) {
    if (!verticalScrolling || !cJSON_IsObject(object)) return;
    const char* name = registeredTagName(*this);
    if (!name) return;
    cJSON* state = cJSON_CreateObject();
    if (!state) return;
    cJSON_AddNumberToObject(state, "scroll", double(scrollY));
    // The reader takes the first member of the name whatever its case: replace it rather than
    // append a second one that would never be read.
    if (jsonMember(object, name)) {
        if (!cJSON_ReplaceItemInObject(object, name, state)) cJSON_Delete(state);
    } else if (!cJSON_AddItemToObject(object, name, state)) {
        cJSON_Delete(state);
    }
}

void nTable::readStateJSON(const cJSON* object) {
    if (!verticalScrolling || !cJSON_IsObject(object)) return;
    const char* name = registeredTagName(*this);
    if (!name) return;
    const cJSON* state = jsonObjectMember(object, name);
    if (!state) return;
    if (const cJSON* scroll = jsonNumberMember(state, "scroll")) {
        const double v = scroll->valuedouble;
        scrollY = std::isfinite(v) ? float(std::fmin(std::fmax(v, 0.0), 1.0)) : 0.0f;
    }
    setDirty(true);
}

// ---- MIDI-learn walks ------------------------------------------------------------------------

void nTable::collectMIDILearnControls(std::vector<nCanMIDILearn*>& list, std::int32_t tag) {
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rows) row->collectMIDILearnControls(list, tag);
}

void nTable::setMIDILearnForTag(std::int32_t tag, bool on) {
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rows) row->setMIDILearnForTag(tag, on);
}

void nTable::clearMIDILearn() {
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rows) row->clearMIDILearn();
}

void nTableRow::collectMIDILearnControls(std::vector<nCanMIDILearn*>& list, std::int32_t tag) {
    for (CView* cell : cells)
        if (nCanMIDILearn* learn = learnableControl(cell); learn && controlTag(cell) == tag)
            list.push_back(learn);
}

void nTableRow::setMIDILearnForTag(std::int32_t tag, bool on) {
    for (CView* cell : cells)
        if (nCanMIDILearn* learn = learnableControl(cell); learn && controlTag(cell) == tag)
            learn->setMIDILearn(on);
}

void nTableRow::clearMIDILearn() {
    for (CView* cell : cells)
        if (nCanMIDILearn* learn = learnableControl(cell)) learn->setMIDILearn(false);
}

// ---- column geometry -------------------------------------------------------------------------

void nTable::setColumnGeometry(std::int32_t index, float left, float width) {
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        if (index < 0 || index >= std::int32_t(columns.size())) return;
        nTableColumn& column = columns[std::size_t(index)];
        column.left = left;
        column.width = width;
    }
    columnsChanged.testAndSet();
}
