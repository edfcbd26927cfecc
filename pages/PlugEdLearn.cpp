// The MIDI-learn marks of the rack's parameter layout.
//
// One controller can stand for more than one control: with "Part Param CC Chan" other than
// "Ignore" a mapped part parameter addresses its column on every part (the channel picks the
// part), with "Layer Param CC Chan" at "Layer Num" a mapped layer parameter its column on every
// layer, and a mapping of an insert-effect slot parameter addresses that parameter number of
// whichever algorithm is selected. The marks and the learn list follow that.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "device/InsertFX.h"
#include "device/MIDIMap.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "device/RackParams.h"
#include "pages/PlugEd.h"
#include "tables/DrumKitTable.h"
#include "tables/TobraceTable.h"
#include "widgets/base/iControlWrapper.h"
#include "widgets/base/nCanMIDILearn.h"

namespace tobrace {

namespace {

// Where a product's learnable parameters sit. The keyboard product has the same shape without
// parts (a block of count 0).
struct InsertFXLearnSide {
    std::int32_t firstTag;   // tag of algorithm 0's first parameter (an 801-tag block)
    std::int32_t firstSlot;  // the side's first slot parameter (32 in a row)
};

struct LearnGeometry {
    std::int32_t numParams;
    ParamBlock parts;     // groups whose columns one controller addresses by channel
    ParamBlock layers;    // the same for the layers
    ParamBlock drumKeys;  // the kit table's parameters
    std::array<InsertFXLearnSide, 2> insertFX;
};

constexpr LearnGeometry kRackLearn{
    kNumParams,
    kPartParams,
    kLayerParams,
    kDrumKeyParams,
    {{{kIFXAlgo1Param1, kFXInsertFXParam1}, {kSIFXAlgo1Param1, kSFXInsertFXParam1}}}};

// First block row of every algorithm, and one past the last.
constexpr std::array<std::int32_t, kNumInsertFXAlgorithms + 1> algorithmStarts() {
    std::array<std::int32_t, kNumInsertFXAlgorithms + 1> starts{};
    for (std::int32_t a = 0; a <= kNumInsertFXAlgorithms; ++a)
        starts[static_cast<std::size_t>(a)] = insertFXAlgorithmStart(a);
    return starts;
}
constexpr auto kAlgorithmStarts = algorithmStarts();

// The side whose algorithm block holds the tag, or null.
const InsertFXLearnSide* insertFXSideOf(const LearnGeometry& g, std::int32_t tag) {
    for (const InsertFXLearnSide& side : g.insertFX)
        if (tag >= side.firstTag && tag < side.firstTag + kInsertFXBlockSize) return &side;
    return nullptr;
}

// An algorithm tag -> its side's slot parameter (-1 past the slots); other tags unchanged.
std::int32_t slotParamOf(const LearnGeometry& g, std::int32_t tag) {
    const InsertFXLearnSide* side = insertFXSideOf(g, tag);
    if (!side) return tag;
    const std::int32_t row = tag - side->firstTag;
    // The last algorithm whose first row is at or before the row.
    const auto next = std::upper_bound(kAlgorithmStarts.begin(), kAlgorithmStarts.end(), row);
    const std::int32_t index = row - *(next - 1);
    return index < kNumInsertFXGenericParams ? side->firstSlot + index : -1;
}

// How the device reads a mapped controller's channel right now.
struct LearnModes {
    bool partColumns = false;   // a part parameter stands for its column on every part
    bool layerColumns = false;  // a layer parameter stands for its column on every layer
};

// The block whose columns a controller addresses for this id under the modes, or null.
const ParamBlock* columnBlockOf(const LearnGeometry& g, const LearnModes& modes, std::int32_t id) {
    if (modes.partColumns && g.parts.contains(id)) return &g.parts;
    if (modes.layerColumns && g.layers.contains(id)) return &g.layers;
    return nullptr;
}

// Per device parameter: whether a mapped controller drives it (a mapping of one column member
// marks the whole column when the channel picks the group).
std::vector<bool> markedParams(const LearnGeometry& g, const LearnModes& modes,
                               const MIDIMap* map) {
    std::vector<bool> marked(static_cast<std::size_t>(g.numParams), false);
    if (!map) return marked;
    for (const std::int32_t id : map->table()) {
        if (id < 0 || id >= g.numParams) continue;
        if (const ParamBlock* block = columnBlockOf(g, modes, id)) {
            const std::int32_t column = block->columnOf(id);
            for (std::int32_t n = 0; n < block->count; ++n)
                marked[static_cast<std::size_t>(block->idOf(n, column))] = true;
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

LearnModes learnModesOf(const Plug* plug) {
    LearnModes modes;
    if (plug) {
        modes.partColumns = plug->getPartParamCCChannelMode() != 0;
        modes.layerColumns = plug->isLayerParamCCChannelLayerNum();
    }
    return modes;
}

}  // namespace

void PlugEd::refreshLearnMarks() {
    auto lock = lockViews(frame);
    const LearnGeometry& g = kRackLearn;
    const std::vector<bool> marked = markedParams(g, learnModesOf(rackPlug), midiMap());
    const auto isMarked = [&](std::int32_t id) {
        return id >= 0 && id < g.numParams && marked[static_cast<std::size_t>(id)];
    };

    // Controls: an algorithm parameter shows the mark of its slot.
    const std::int32_t count = getControlCount();
    for (std::int32_t i = 0; i < count; ++i) {
        CControl* control = getControl(i);
        if (!control) continue;
        const std::int32_t t = slotParamOf(g, control->getTag());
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
    for (nTable* table : {static_cast<nTable*>(partTable), static_cast<nTable*>(partEditTable),
                          static_cast<nTable*>(layerTable)})
        markTable(table, 0, g.numParams - 1);
    markTable(drumKitTable, g.drumKeys.first,
              g.drumKeys.first + g.drumKeys.stride * g.drumKeys.count - 1);
}

void PlugEd::collectLearnableControls(std::int32_t tag) {
    auto lock = lockViews(frame);
    const LearnGeometry& g = kRackLearn;
    const auto collectCells = [&](std::initializer_list<nTable*> tables, std::int32_t id) {
        for (nTable* table : tables)
            if (table) table->collectMIDILearnControls(learnControls, id);
    };

    // A column addressed by channel: every group's member of it.
    if (const ParamBlock* block = columnBlockOf(g, learnModesOf(rackPlug), tag)) {
        const bool parts = block == &g.parts;
        const std::int32_t column = block->columnOf(tag);
        for (std::int32_t n = 0; n < block->count; ++n) {
            const std::int32_t id = block->idOf(n, column);
            QorEd::collectLearnableControls(id);
            if (parts)
                collectCells({partTable, partEditTable}, id);
            else
                collectCells({layerTable}, id);
        }
        return;
    }

    if (const InsertFXLearnSide* side = insertFXSideOf(g, tag)) {
        // The slot stands for this parameter number of every algorithm that has it.
        const std::int32_t slot = slotParamOf(g, tag);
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
    collectCells({partTable, partEditTable, drumKitTable, layerTable}, tag);
}

std::int32_t PlugEd::mapInsertFXTagToParam(std::int32_t tag) {
    return slotParamOf(kRackLearn, tag);
}

}  // namespace tobrace
