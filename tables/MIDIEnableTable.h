#pragma once
// A part's MIDI receive switches: one row per switch, a name label and an on/off cell. A press
// on a row tells the listener (the editor) which switch the user points at, under the focus
// tag, as the part-1 parameter of that row's switch, before the press reaches the cell.

#include <cstdint>

#include "tables/nTable.h"

struct TableProduct;

class MIDIEnableTable : public nTable {
public:
    // The given tag is not used: the table carries -1.
    MIDIEnableTable(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
                    VGEditor* editor, TrueTypeFont* font);
    ~MIDIEnableTable() override;

    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;

private:
    const TableProduct& product;
};
