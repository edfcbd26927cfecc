#pragma once
// The rack's parameter tables: rows are the parts of the performance or the layers of the sound
// (or, in the drum kit table, the keys of the kit); the cell of a row edits that row's copy of
// its column's parameter (the column names the first row's id; row r adds r x the parameter
// stride). Cells are controls chosen per parameter by the product's ParamTableProduct and built
// with the device model's current value and default.
//
// Threads: the GUI thread, under the table lock where the table model takes it.

#include <cstdint>

#include "tables/nTable.h"
#include "tables/nTableRow.h"

class DevicePlug;
struct ParamTableProduct;

class TobraceTable : public nTable {
public:
    // The table model without insert marker, rows 24 high with a gap of 2; margins 8, 8, 2, 2;
    // no scrolling. plug may be null: rows then build no cells.
    TobraceTable(const CRect& size, CFrame* frame, std::int32_t tag,
                 CControlListener* contentListener, VGEditor* editor, TrueTypeFont* font,
                 std::int32_t maxRowCount, std::int32_t selectionMode, std::int32_t paramStride,
                 std::int32_t selectionTag, DevicePlug* plug);
    ~TobraceTable() override;

    // In modes 1 and 2 a press on a row selects it only left of the second column's left value
    // (compared with the press point as the table receives it); further right the press only
    // reaches the cell. With fewer than two columns every press on a row selects.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // The model's, then the selection is reported under the selection tag (-1 included; a row
    // the model ignores is not reported).
    void selectRow(std::int32_t row) override;
    // The model's; a selection (not a deselection) is reported once, and only when the row
    // ends up selected.
    void setRowSelected(std::int32_t row, bool selected) override;
    nTableRow* createRow(const CRect& rect, std::int32_t tag, std::int32_t index) override;

    // Under the table lock (waiting): every row brings link states, parameter-link buttons and
    // the part-edit row colours up to date.
    void refreshFromModel();

    DevicePlug* getPlug() const { return plug; }
    std::int32_t getParamStride() const { return paramStride; }
    std::int32_t getSelectionTag() const { return selectionTag; }
    const ParamTableProduct& getParamProduct() const { return *paramProduct; }
    // Another product's cells; takes effect for cells built afterwards.
    void setParamProduct(const ParamTableProduct& product) { paramProduct = &product; }

protected:
    void reportSelection(std::int32_t row);

    DevicePlug* plug;
    std::int32_t paramStride;
    std::int32_t selectionTag;
    const ParamTableProduct* paramProduct;
    // The row whose selection the press under way must not make (-2: none).
    std::int32_t pressSelectSkip = -2;
};

class TobraceTableRow : public nTableRow {
public:
    // Builds its cells when the table has a device model.
    TobraceTableRow(const CRect& size, CFrame* frame, CControlListener* listener, VGEditor* editor,
                    TobraceTable* table, TrueTypeFont* font, float rowPitch, float rowGap,
                    std::int32_t rowNumber);
    ~TobraceTableRow() override;

    // As the base row's; the selection fill covers only the first column (selectionFillSpan).
    void drawRect(CDrawContext* context, const CRect& update) override;
    void selectionFillSpan(float& left, float& right) const override;
    // One cell per column of width above 0, by the column's kind and (value texts) parameter.
    void createCells(std::int32_t tag) override;
    // Row numbers and cell tags for the current row number, each cell against the column it was
    // built from; every control cell renews its text for this row.
    void refreshCells(std::int32_t tag) override;
    // Recolours the label cells (the part-edit link colour wins on those rows).
    void setSelected(bool selected) override;

    // Link states of the cells, the parameter-link buttons against the editor's focused
    // parameter, and the part-edit table's row-number colours.
    void refreshFromModel();

    // Whether t is linked: a device parameter's link flag, a layer waveform's link flag.
    bool isTagLinked(std::int32_t t) const;

    const CPoint& getPressPoint() const { return pressPoint; }

protected:
    // The colour of a label cell of column `column` (0xAARRGGBB).
    std::uint32_t labelColour(const nTableColumn& column) const;
    // Whether this row's part belongs to the part link group on the part edit table.
    bool showsPartLink() const;
    CView* makeParameterCell(const nTableColumn& column, std::int32_t cellTag);

    TobraceTable* owner;
    CPoint pressPoint;
};
