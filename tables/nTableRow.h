#pragma once
// One visible row of a table: a hideable container that builds one cell control per column of
// its table by the column's kind, lays the cells out side by side, and draws the row's selection
// fill, the separator line under it and a drop indicator.
//
// The iControl face: tag = the row's tag (tables use -1), value = the data row number shown.
// The row remembers, for each cell, a copy of the column record it was built from, so every
// later operation pairs a cell with its own column even when columns of width 0 made no cell or
// the table's column list changed since.
//
// Threads: rows are built, refreshed and laid out under the table lock; drawing takes no lock.

#include <cstdint>
#include <vector>

#include "faces/CGViewContainer.h"
#include "faces/iControl.h"
#include "tables/nTableColumn.h"

class CControl;
class CControlListener;
class nCanMIDILearn;
class VGEditor;
class nTable;
struct TrueTypeFont;

class nTableRow : public CGViewContainer, public iControl {
public:
    // Builds the cells at once (createCells(tag)). table may be null: the row stays empty.
    nTableRow(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
              VGEditor* editor, nTable* table, TrueTypeFont* font, float rowPitch, float rowGap,
              std::int32_t rowNumber);
    ~nTableRow() override;
    nTableRow(const nTableRow&) = delete;
    nTableRow& operator=(const nTableRow&) = delete;

    // With a table, on every drawing path: selection fill, separator and drop band first; then
    // the cells.
    void drawRect(CDrawContext* context, const CRect& update) override;
    // The row's rectangle and one pixel above and below it (where its separator and drop bands
    // reach).
    void invalid() override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool isTypeOf(const char* name) const override;

    // ---- iControl face -------------------------------------------------------------------------
    // Every control cell gets the value inside the active-row bracket; the row number stays.
    void setValue(float value) override;
    void setDirty(bool) override {}
    void setBackground(CBitmap*) override {}
    void setMouseableArea(const CRect& rect) override;
    std::int32_t getTag() const override { return tag; }

    // ---- row operations ------------------------------------------------------------------------
    // Rebuilds every cell from the table's columns.
    virtual void createCells(std::int32_t tag);
    // Brings the existing cells up to date after the row number or the table state changed.
    virtual void refreshCells(std::int32_t tag);
    // Nothing is redrawn.
    virtual void setRowNumber(std::int32_t number);
    // In selection mode 0 nothing happens. Recolours the cells with the selected text colour.
    // A change of the selection, the drop indicator or the separator leaves the row dirty.
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return selected; }
    // 0 none, 1 a band at the row's top edge, 2 at its bottom edge.
    virtual void setDropIndicator(std::int32_t indicator);
    virtual std::int32_t getDropIndicator() const { return dropIndicator; }
    // Inside the active-row bracket: every control cell with that tag gets the value.
    virtual void setCellValue(std::int32_t tag, float value);
    virtual void setCellDefaultValue(std::int32_t tag, float value);
    // Every text-label cell with that tag takes a copy of the text (any thread may draw next).
    virtual void setCellText(std::int32_t tag, const char* text);
    // Inside the bracket: control (not the cell) gets the value once per cell with that tag.
    virtual void setControlValueForTag(CControl* control, std::int32_t tag, float value);
    virtual void setSeparatorBelow(bool on);
    virtual bool containsView(const CView* view) const;
    virtual void setHideMouse(bool hide);
    // Sliders get increment x 0.01.
    virtual void setWheelIncrement(float increment);
    // A cell is disabled when its column is read-only or disabled is set.
    virtual void setCellsDisabled(bool disabled);
    // The table's bounds in frame coordinates.
    virtual void getTableFrameRect(CRect& rect) const;

    // ---- MIDI-learn walks over this row's cells (the table walks its rows with these) ---------
    // A cell counts when it is a control and MIDI-learnable (and, with a tag, carries it).
    virtual void collectMIDILearnControls(std::vector<nCanMIDILearn*>& list, std::int32_t tag);
    virtual void setMIDILearnForTag(std::int32_t tag, bool on);
    virtual void clearMIDILearn();

    // ---- parameter tables: where the selection fill lies -------------------------------------
    // The fill's x range in row coordinates, given the whole row's; a product row narrows it.
    virtual void selectionFillSpan(float& /*left*/, float& /*right*/) const {}

    std::int32_t getRowNumber() const { return std::int32_t(value); }
    bool getSeparatorBelow() const { return separatorBelow; }
    nTable* getTable() const { return table; }
    void detachTable() { table = nullptr; }
    const std::vector<CView*>& getCells() const { return cells; }
    // The column record cell i was built from.
    const nTableColumn& getCellColumn(std::size_t i) const { return cellColumns[i]; }

protected:
    // Deletes every cell, letting go of the keyboard focus and the mouse first.
    void dropCells();
    // The cell tag of a column for this row: -1, tag + row number (tag per row), or tag.
    std::int32_t cellTag(const nTableColumn& column) const;
    void beginActiveRow();
    void endActiveRow();
    // A row-coordinate point in frame coordinates.
    CPoint toFrame(float x, float y) const;

    CControlListener* listener;
    VGEditor* editor;
    TrueTypeFont* font;
    float rowPitch;
    float rowGap;
    nTable* table;
    std::vector<CView*> cells;
    std::vector<nTableColumn> cellColumns;
    bool selected = false;
    bool separatorBelow = true;
    std::int32_t dropIndicator = 0;
};
