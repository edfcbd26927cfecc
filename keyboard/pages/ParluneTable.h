#pragma once
// The keyboard's parameter tables: the layer table (a row per layer, stride 112, the selected
// row reported as the selected layer) and, through the drum kit table, the kit's keys. They are
// the shared product tables (TobraceTable) over the keyboard's cells (parlune::paramTableProduct)
// with the keyboard's press rule: a press anywhere on a row selects it as the selection mode
// says, except that a press holding the toggle or range modifier on a layer parameter's cell is
// the cell's (a modified click there resets the value) and changes no selection. The tables
// never take the keyboard focus.
//
// Threads: the GUI thread, under the table lock where the table model takes it.

#include <cstdint>

#include "tables/TobraceTable.h"

namespace parlune {

class ParluneTable : public TobraceTable {
public:
    // No insert marker, rows 24 high with a gap of 2, margins 8, 8, 2, 2 (the product table's).
    ParluneTable(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
                 VGEditor* editor, TrueTypeFont* font, std::int32_t maxRowCount,
                 std::int32_t selectionMode, std::int32_t rowStride,
                 std::int32_t selectionReportTag, DevicePlug* plug);

    // The table model's press (the row selects wherever it is pressed).
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // True when the control under the point carries a layer parameter's tag.
    bool modifiedPressReachesCell(nTableRow& row, const CPoint& where) override;
    nTableRow* createRow(const CRect& rect, std::int32_t tag, std::int32_t index) override;
    // Key navigation stays off: the tables never hold the keyboard focus.
    void setKeyNavigation(bool on) override;

    std::int32_t rowStride() const { return getParamStride(); }
    std::int32_t selectionReportTag() const { return getSelectionTag(); }
    // The link marks and parameter-link buttons of every row, under the table lock.
    void refreshLinkMarks() { refreshFromModel(); }
};

class ParluneTableRow : public TobraceTableRow {
public:
    ParluneTableRow(const CRect& size, CFrame* frame, CControlListener* listener, VGEditor* editor,
                    ParluneTable* table, TrueTypeFont* font, float rowPitch, float rowGap,
                    std::int32_t rowNumber);

    // Retags the cells for the row's current number and renews their texts.
    void setRowIndex(std::int32_t tag) { refreshCells(tag); }
    void refreshLinkMarks() { refreshFromModel(); }
};

}  // namespace parlune
