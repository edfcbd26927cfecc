#pragma once
// What the parameter tables need to know of their product's device parameters: which cell each
// column parameter gets (fader, bipolar fader, two-state button, enable, mute or solo, link
// button, option menu with its entry texts, name menu, value text), the ids the rows compute
// their tags from, and the ids whose link flags the rows show. TobraceTable reads one of these;
// another product gives its own instead of copying the table code.
//
// The cells of device parameters are chosen by the parameter's place in its run (the column of a
// part, layer or drum key), not by its id: both products lay their layers and drum keys out in
// the same column order, so one list of cells and value lists (sharedParamColumnCells) serves
// them both, whatever ids their runs start at. The per-row control tags above the device
// parameters (mute, solo, link buttons, name menus) are each product's own.

#include <cstdint>
#include <vector>

#include "device/ParamBlock.h"

// The control a parameter column's cells get.
enum class ParamCellKind : std::int32_t {
    ValueText,     // editable parameter text (every parameter without an entry)
    Fader,         // line fader lit from the left
    BipolarFader,  // line fader lit from the middle, default 0.5
    TwoState,      // text button with an off and an on text
    Enable,        // the enable glyph button
    MuteSolo,      // flat one-letter button driven by the row's enable parameter
    LinkGroup,     // the row's part or layer link-group flag
    ParamLink,     // the link flag of the row's copy of the picked parameter
    Menu,          // option menu of the entry texts
    NameMenu,      // dynamic menu of names (patch, waveform)
};

// The run of device parameters a column cell belongs to.
enum class ParamRun : std::int32_t { None, Part, Layer, DrumKey };

struct ParamCellEntry {
    // A product's own entry: the column tag (the id for the first row). A shared entry: -1.
    std::int32_t tag = -1;
    ParamCellKind kind = ParamCellKind::ValueText;
    // TwoState: off and on texts; MuteSolo: the letter in offText; Menu: entries separated by
    // the two characters backslash and n, in offText.
    const char* offText = nullptr;
    const char* onText = nullptr;
    // MuteSolo: the enable parameter of the first row and the enable value that lights it;
    // LinkGroup: whether the flag is the layers' (else the parts').
    std::int32_t enableParam = -1;
    float enableValue = 0.0f;
    bool layerGroup = false;
    // Menu: in a column narrower than fitWidth the editor's value text is shown, shortened.
    bool fitFromEditor = false;
    // A shared entry: the run and the column (0 .. the run's stride - 1) it stands for.
    ParamRun run = ParamRun::None;
    std::int32_t column = -1;
};

// The cells of the part, layer and drum-key columns, by run and column.
const std::vector<ParamCellEntry>& sharedParamColumnCells();

struct ParamTableProduct {
    // Only ids up to it are device parameters with a link flag and a per-row stride; a higher
    // column tag is one of a run of consecutive per-row tags (tag + row number).
    std::int32_t lastDeviceParam;
    // First of the layers' waveform tags (layer l's is this + l); also the focused layer
    // parameter that stands for the waveform.
    std::int32_t layerWaveformTag;
    // First tags of the parameter link buttons (part p's is this + p).
    std::int32_t partParamLinkTag;
    std::int32_t layerParamLinkTag;
    // The parameter holding the edited sound's layer count (plain value).
    std::int32_t soundLayerCountParam;
    // The table whose row numbers show the part link group, and their colour (0xRRGGBB).
    std::int32_t partEditTableTag;
    std::uint32_t partLinkColour;
    // A fitted menu column is narrower than this.
    float fitWidth;
    // The product's runs of device parameters: first ids, strides and counts of parts, layers
    // and drum keys (stride 0: the product has no such run).
    ParamBlock parts;
    ParamBlock layers;
    ParamBlock drumKeys;
    // The product's own entries (per-row control tags); looked up first.
    std::vector<ParamCellEntry> cells;
    // The run columns' entries (null: none).
    const std::vector<ParamCellEntry>* columnCells = &sharedParamColumnCells();

    // The entry of a column tag: the product's own, else the shared one of the run column the
    // tag names in the first row; null for a value text.
    const ParamCellEntry* find(std::int32_t columnTag) const;
    // The tag of row `row`'s cell of a column: -1 for -1, tag + row x stride for a device
    // parameter, tag + row for the per-row tags above the device parameters.
    std::int32_t cellTag(std::int32_t columnTag, std::int32_t row, std::int32_t stride) const;
};

// The first row's tags of the mute, solo, link-group and parameter-link buttons of a run of
// parts or layers, and the enable parameter the mute and solo buttons follow.
struct RowControlTags {
    std::int32_t mute;
    std::int32_t solo;
    std::int32_t enable;
    std::int32_t linkGroup;
    std::int32_t paramLink;
    bool layers;  // the layers' link group (else the parts')
};
// Appends the four buttons' entries.
void appendRowControlCells(std::vector<ParamCellEntry>& cells, const RowControlTags& tags);

// No own cells and no runs: every column a value text.
const ParamTableProduct& unboundParamTableProduct();

namespace tobrace {
// The rack's parameter cells.
const ParamTableProduct& paramTableProduct();
}  // namespace tobrace
