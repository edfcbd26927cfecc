#pragma once
// The column record of every table and the kinds of cell a column makes.
//
// Colours are 0xAARRGGBB. A column's text is kept, not copied: its owner keeps it alive for the
// life of the table.

#include <cstdint>

enum nTableColumnKind : std::int32_t {
    kColumnRowNumberFrom1 = 0,  // text label: data row number + 1
    kColumnRowNumberFrom0 = 1,  // text label: data row number
    kColumnLabel = 2,           // text label: the column text (empty when none)
    kColumnNameText = 3,        // editable name text
    kColumnValueText = 4,       // parameter text
    kColumnSelector = 5,        // stepping selector
    kColumnOnOff = 6,           // on/off button
    kColumnLink = 7,            // link icon button
    kColumnMenu = 8,            // option menu with the column text's entries
    kColumnKickButton = 9,      // captioned kick button
};

struct nTableColumn {
    std::int32_t kind = kColumnLabel;
    float left = 0.0f;      // x of the cell inside its row
    float width = 0.0f;     // a column of width 0 or less gets no cell
    std::int32_t tag = -1;  // -1: the cell has tag -1
    std::uint32_t colour = 0;
    std::uint32_t secondColour = 0;  // unit colour of value texts, second state of buttons
    bool readOnly = false;           // the cell is always disabled, drawn in its own colour
    std::int32_t alignment = 0;      // 0 left, 1 centred, 2 right
    const char* text = nullptr;      // label text, caption or menu entries; may be null
    bool tagPerRow = false;          // the cell's tag is tag + the row's data row number
};
