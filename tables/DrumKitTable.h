#pragma once
// The drum kit's keys, one row per key; each row edits the key's device parameters like any
// parameter table row (key k's copy of a column's parameter is the column's tag + stride x k).
// On top of that: a context menu on the first column ("Copy key", "Paste key", "Request sound
// dump", reported to the listener, which reads getMenuRow), and reordering keys by dragging the
// selected rows inside the table: a drop moves the keys' parameter values as one undoable edit.
//
// The drag text is the plug-in object's header with the product's drum kit member holding the
// dragged keys (TableDragText.h); only a drum kit table of the same plug-in object takes it.
//
// Selections are reported to the listener under the parameter table's selection tag, -1 here
// (the editor keeps no selected key). Everything here runs on the GUI thread.

#include <cstdint>
#include <vector>

#include "tables/TobraceTable.h"

class CDIB;
class CDropSource;
struct TableProduct;

class DrumKitTable : public TobraceTable {
public:
    // The two integers have no effect. `plug` holds the keys' parameters and writes the drag
    // texts' header.
    DrumKitTable(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
                 VGEditor* editor, TrueTypeFont* font, std::int32_t unused1, std::int32_t unused2,
                 DevicePlug* plug);
    ~DrumKitTable() override;

    // Where the product says so, the row menu opens only on the first column: further right it
    // is withheld for the press.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // The kit's drag calls; each stores its answer (getDragResult).
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    // Only binary items.
    const std::vector<std::int32_t>& getAcceptedDropKinds() override;
    nTableRow* createRow(const CRect& rect, std::int32_t tag, std::int32_t index) override;
    // "Paste key" is enabled exactly when the editor holds a copied key.
    void prepareRowMenu() override;

    // Entering: -1 without a drag container, 0 not accepted, 1 accepted, 2 accepted with Alt.
    std::int32_t dragEnter(CDragContainer* drag);
    // Moving: -1 without a drag container, 0 while no accepted drag is over the table, else 1
    // (after scrolling near the top or bottom edge and setting the rows' drop indicators).
    std::int32_t dragMove(CDragContainer* drag, const CPoint& where);
    // The answer of the last onDragEnter / onDragMove.
    std::int32_t getDragResult() const { return dragResult; }
    std::int32_t getDragKind() const { return dragKind; }

    // The drag text of the selected keys into the source, when there are rows and a selection.
    void writeSelectionToDropSource(CDropSource* source);
    // The drag image text of the selected keys.
    std::string dragImageText();

    const TableProduct& getProduct() const { return product; }

private:
    void clearDropIndicators();

    const TableProduct& product;
    std::int32_t dragKind = -1;
    std::int32_t dragResult = 0;
    float lastAutoScrollY = -1.0f;
};

class DrumKitTableRow : public TobraceTableRow {
public:
    DrumKitTableRow(const CRect& size, CFrame* frame, CControlListener* listener, VGEditor* editor,
                    DrumKitTable* table, TrueTypeFont* font, float rowPitch, float rowGap,
                    std::int32_t rowNumber);
    ~DrumKitTableRow() override;

    // Remembers the point; a handled press keeps the moves of this press coming to the row.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // A move the cells do not use and that leaves the 3-pixel square around the press starts
    // the drag of the table's selection.
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    // The names of the selected keys as a text bitmap; the caller owns it.
    CBitmap* getDragImage() override;
    const std::vector<std::int32_t>& getAcceptedDropKinds() override;
    // A selected key row is filled across its whole width, not only under the first column.
    void selectionFillSpan(float& left, float& right) const override;
    // Every cell is recoloured, as in a plain table row.
    void setSelected(bool selected) override;

private:
    DrumKitTable* kitTable;
};
