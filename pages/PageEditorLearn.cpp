// The MIDI-learn marks of a product's parameter layout.
//
// One controller can stand for more than one control: with "Layer Param CC Chan" at "Layer Num"
// a mapped layer parameter addresses its column on every layer (the channel picks the layer), a
// product may have further objects addressed that way (the rack's parts, by its own setting),
// and a mapping of an insert-effect slot parameter addresses that parameter number of whichever
// algorithm is selected. The marks and the learn list follow that.

#include <algorithm>
#include <array>
#include <vector>

#include "device/DevicePlug.h"
#include "device/InsertFX.h"
#include "device/MIDIMap.h"
#include "faces/iControlWrapper.h"
#include "faces/nCanMIDILearn.h"
#include "pages/PageEditor.h"
#include "tables/nTable.h"

namespace {

// First block row of every algorithm, and one past the last.
constexpr std::array<std::int32_t, kNumInsertFXAlgorithms + 1> algorithmStarts() {
    std::array<std::int32_t, kNumInsertFXAlgorithms + 1> starts{};
    for (std::int32_t a = 0; a <= kNumInsertFXAlgorithms; ++a)
        starts[static_cast<std::size_t>(a)] = insertFXAlgorithmStart(a);
    return starts;
}
constexpr auto kAlgorithmStarts = algorithmStarts();

using InsertFXLearnSide = PageProfile::InsertFXLearnSide;

// The side whose algorithm block holds the tag, or null.
const InsertFXLearnSide* insertFXSideOf(const PageProfile& profile, std::int32_t tag) {
    for (const InsertFXLearnSide& side : profile.insertFXLearn)
        if (tag >= side.firstTag && tag < side.firstTag + kInsertFXBlockSize) return &side;
    return nullptr;
}

// How the device reads a mapped controller's channel right now: the runs whose column one
// controller addresses.
struct LearnColumns {
    const PageIdRun* product = nullptr;  // null: none
    const PageIdRun* layers = nullptr;

    const PageIdRun* runOf(std::int32_t id) const {
        if (product && product->contains(id)) return product;
        if (layers && layers->contains(id)) return layers;
        return nullptr;
    }
};

// Per device parameter: whether a mapped controller drives it (a mapping of one column member
// marks the whole column when the channel picks the object).
std::vector<bool> markedParams(std::int32_t numParams, const LearnColumns& columns,
                               const MIDIMap* map) {
    std::vector<bool> marked(static_cast<std::size_t>(numParams), false);
    if (!map) return marked;
    for (const std::int32_t id : map->table()) {
        if (id < 0 || id >= numParams) continue;
        if (const PageIdRun* run = columns.runOf(id)) {
            const std::int32_t column = run->column(id);
            for (std::int32_t n = 0; n < run->count; ++n)
                marked[static_cast<std::size_t>(run->id(n, column))] = true;
        } else {
            marked[static_cast<std::size_t>(id)] = true;
        }
    }
    return marked;
}

// A registered control's learn face (the wrapped view's for a wrapper), or null.
nCanMIDILearn* learnFaceOf(CControl* control) {
    if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
        return dynamic_cast<nCanMIDILearn*>(wrapper->getWrappedControl());
    return dynamic_cast<nCanMIDILearn*>(control);
}

}  // namespace

std::int32_t PageEditor::insertFXSlotParam(const PageProfile& profile, std::int32_t tag) {
    const InsertFXLearnSide* side = insertFXSideOf(profile, tag);
    if (!side) return tag;
    const std::int32_t row = tag - side->firstTag;
    // The last algorithm whose first row is at or before the row.
    const auto next = std::upper_bound(kAlgorithmStarts.begin(), kAlgorithmStarts.end(), row);
    const std::int32_t index = row - *(next - 1);
    return index < kNumInsertFXGenericParams ? side->firstSlot + index : -1;
}

void PageEditor::refreshLearnMarks() {
    auto lock = lockViews(frame);
    const ColumnLearn product = productColumnLearn();
    const bool layerColumns = devicePlug && devicePlug->isLayerParamCCChannelLayerNum();
    const LearnColumns columns{product.byChannel ? &product.run : nullptr,
                               layerColumns ? &profile.layers : nullptr};
    const std::vector<bool> marked = markedParams(profile.numParams, columns, midiMap());
    const auto isMarked = [&](std::int32_t id) {
        return id >= 0 && id < profile.numParams && marked[static_cast<std::size_t>(id)];
    };

    // Controls: an algorithm parameter shows the mark of its slot.
    const std::int32_t count = getControlCount();
    for (std::int32_t i = 0; i < count; ++i) {
        CControl* control = getControl(i);
        if (!control) continue;
        const std::int32_t t = insertFXSlotParam(profile, control->getTag());
        if (t == -1) continue;
        if (nCanMIDILearn* face = learnFaceOf(control)) face->setMIDILearn(isMarked(t));
    }

    // Table cells, whether or not a control elsewhere carries their tag: each table is cleared
    // and its cells of every driven parameter marked.
    const auto markTable = [&](nTable* table, std::int32_t first, std::int32_t last) {
        if (!table) return;
        table->clearMIDILearn();
        for (std::int32_t id = first; id <= last; ++id)
            if (isMarked(id)) table->setMIDILearnForTag(id, true);
    };
    for (nTable* table : product.tables) markTable(table, 0, profile.numParams - 1);
    nTable* const layers = layerTableView();
    markTable(layers, profile.layers.first, profile.layers.last());
    // Where the channel picks the layer, a product may show every layer's enable switch as
    // driven: the controller reaches whichever layer it is sent on.
    if (layers && layerColumns && profile.layerEnablesAlwaysMarked)
        for (std::int32_t n = 0; n < profile.layers.count; ++n)
            layers->setMIDILearnForTag(profile.layers.id(n, profile.layerEnableColumn), true);
    markTable(drumKitTableView(), profile.drumKeys.first, profile.drumKeys.last());
}

void PageEditor::collectLearnableControls(std::int32_t tag) {
    auto lock = lockViews(frame);
    const ColumnLearn product = productColumnLearn();
    const auto collectCells = [&](const std::vector<nTable*>& tables, std::int32_t id) {
        for (nTable* table : tables)
            if (table) table->collectMIDILearnControls(learnControls, id);
    };

    // A column addressed by channel: every object's member of it.
    const bool layerColumns = devicePlug && devicePlug->isLayerParamCCChannelLayerNum();
    const LearnColumns columns{product.byChannel ? &product.run : nullptr,
                               layerColumns ? &profile.layers : nullptr};
    if (const PageIdRun* run = columns.runOf(tag)) {
        const std::vector<nTable*> tables =
            run == &profile.layers ? std::vector<nTable*>{layerTableView()} : product.tables;
        const std::int32_t column = run->column(tag);
        for (std::int32_t n = 0; n < run->count; ++n) {
            const std::int32_t id = run->id(n, column);
            QorEd::collectLearnableControls(id);
            collectCells(tables, id);
        }
        return;
    }

    if (const InsertFXLearnSide* side = insertFXSideOf(profile, tag)) {
        // The slot stands for this parameter number of every algorithm that has it.
        const std::int32_t slot = insertFXSlotParam(profile, tag);
        if (slot >= 0) {
            const std::int32_t index = slot - side->firstSlot;
            for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a) {
                if (kInsertFXParamCounts[static_cast<std::size_t>(a)] > index)
                    QorEd::collectLearnableControls(
                        side->firstTag + kAlgorithmStarts[static_cast<std::size_t>(a)] + index);
            }
        }
    } else {
        QorEd::collectLearnableControls(tag);
    }
    std::vector<nTable*> tables = product.tables;
    tables.push_back(drumKitTableView());
    tables.push_back(layerTableView());
    collectCells(tables, tag);
}
