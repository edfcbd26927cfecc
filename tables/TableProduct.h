#pragma once
// What the product tables need to know of their product: the tags they report and open menus
// under, the member names of their drag texts, their slot and key counts, and the layout of the
// device parameters their rows edit. The table classes read one of these instead of naming a
// product's identifiers, so another product gives its own description and reuses the classes.

#include <cstdint>
#include <span>
#include <string>

struct ParamTableProduct;

// A sound table bound to one bank of the device's bank list (the keyboard's flash and RAM
// tables), not to the bank the bank manager shows.
struct FixedBankTable {
    std::int32_t tag;
    std::int32_t bankIndex;    // the entry of the bank list it shows
    std::int32_t menuTag;      // its slot menu's tag
    const char* dragMember;    // the drag text's member holding its dragged slots
    std::int32_t programBank;  // the bank select value of its program changes
};

struct TableProduct {
    // ---- Device parameters --------------------------------------------------------------
    // The highest device parameter id: only ids up to it carry a link flag, and a focused
    // parameter above it names no device parameter.
    std::int32_t lastDeviceParam;
    // Distance between the ids of one parameter in two neighbouring parts / layers.
    std::int32_t partStride;
    std::int32_t layerStride;
    std::int32_t partCount;
    std::int32_t layerCount;

    // ---- Drum kit table -------------------------------------------------------------------
    std::int32_t drumKeyCount;       // rows of the drum kit table
    std::int32_t drumKeyFirstParam;  // key k owns drumKeyFirstParam + drumKeyStride * k ...
    std::int32_t drumKeyStride;      // ... and the drumKeyStride - 1 ids after it
    std::int32_t drumKeyNoteOffset;  // key k plays note k + offset (names: octave = note / 12 - 2)
    std::int32_t drumKitMenuTag;     // the row menu's tag
    const char* drumKitDragMember;   // the drag text's member holding the dragged keys
    bool drumKitMenuOnFirstColumn;   // the row menu opens on the first column only

    // ---- Patch tables -----------------------------------------------------------------------
    std::int32_t perfSlots;   // rows of the performance table
    std::int32_t soundSlots;  // rows of the sound table
    std::int32_t perfTableTag;
    std::int32_t soundTableTag;
    std::int32_t perfMenuTag;
    std::int32_t soundMenuTag;
    const char* perfDragMember;
    const char* soundDragMember;
    // Layers the device holds at most; a sound sent to the edit buffer must keep the first bank
    // within it.
    std::int32_t maxLayers;
    // Program change rule: whether the device takes performance program changes (normalised,
    // not 0 = yes), the keyboard's channel and the channel that stands for "the STAK channel".
    std::int32_t perfProgReceiveParam;
    std::int32_t keyboardChannelParam;
    std::int32_t stakChannelParam;
    std::int32_t stakChannelValue;  // the keyboard channel's value that means the STAK channel
    // The sound tables bound to a bank each. A drop on one of them reorders its bank or, with
    // the other one's drag text, copies the dragged sounds in; the tables of the bank manager
    // (none listed) only reorder.
    std::span<const FixedBankTable> fixedBankTables;
    // The caption of the tables' alerts.
    const char* alertCaption;

    // ---- Bank table -------------------------------------------------------------------------
    std::int32_t bankRows;  // at most this many banks: the RAM bank and the card banks
    std::int32_t bankInsertMenuTag;
    std::int32_t removeBankMenuTag;
    std::int32_t selectedBankTag;  // the selection report
    std::int32_t ramBankNumber;    // bank of insert entry 0
    std::int32_t cardBankOffset;   // entry i > 0 is bank i + offset
    const char* ramBankPrefix;
    const char* cardBankPrefix;

    // ---- MIDI enable table --------------------------------------------------------------------
    std::int32_t midiEnableRows;
    std::int32_t midiEnableFirstParam;  // row r's switch of part 1 is this + r
    std::int32_t focusPartParamTag;     // the press report

    // ---- Parameter tables ---------------------------------------------------------------------
    std::int32_t partEditTableTag;  // the table whose row numbers show the part link group
    std::int32_t selectedPartTag;
    std::int32_t selectedLayerTag;
    // The cells of the parameter tables' rows.
    const ParamTableProduct* paramTable;

    // The bank number of insert menu entry `entry` (0 .. bankRows - 1).
    std::int32_t bankNumberOfEntry(std::int32_t entry) const {
        return entry == 0 ? ramBankNumber : entry + cardBankOffset;
    }
    // The insert menu's text of entry `entry`: "RAM001", "CRD096" ...
    std::string bankEntryName(std::int32_t entry) const;
    // Parameter `index` (0 .. drumKeyStride - 1) of drum key `key` (0-based).
    std::int32_t drumKeyParam(std::int32_t key, std::int32_t index) const {
        return drumKeyFirstParam + drumKeyStride * key + index;
    }
    // The fixed-bank table of `tag`, null when the tag names none.
    const FixedBankTable* fixedBankTable(std::int32_t tag) const {
        for (const FixedBankTable& table : fixedBankTables)
            if (table.tag == tag) return &table;
        return nullptr;
    }
};

// The description of no product (tables of an editor without table state).
const TableProduct& unboundTableProduct();

namespace tobrace {
// The rack's description.
const TableProduct& tableProduct();
}  // namespace tobrace
