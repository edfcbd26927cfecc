#pragma once
// The bank manager's slot tables: the performance slots (32) or the sound slots (128) of the
// bank the bank manager shows. A right-click opens the slot menu (dumps, program change, load,
// save, clipboard, initialise, erase, edit) whose entry titles the editor acts on; a
// double-click sends a program change; the selected rows are dragged inside the table to reorder
// the bank's slots, with a drop line and automatic scrolling near the top and bottom edges.
//
// The table is the performance table when its tag is the product's performance table tag;
// every other tag behaves as the sound table, but only the product's sound table tag takes
// drags and offers the drum kit entry.
//
// A product may instead bind sound tables to banks of the list (TableProduct::fixedBankTables,
// the keyboard's flash and RAM tables): such a table always shows its own bank, has its own menu
// tag and drag member, sends program changes with its bank's select value on the keyboard
// channel, and takes drops of its own rows (a reorder) and of the other bound tables' rows (a
// copy into its bank).
//
// Threads: everything runs on the GUI thread. The table lock guards the selection collected for
// a drag text and the rows' drop indicators; a reorder rewrites the bank store's records only
// while holding the store's busy mark (BankStoreLock), and takes no other lock meanwhile.

#include <chrono>
#include <cstdint>
#include <vector>

#include "tables/TableEditorState.h"
#include "tables/nTable.h"
#include "tables/nTableRow.h"

class CDropSource;
class DevicePlug;
struct Bank;
struct FixedBankTable;
struct TableProduct;

class PatchTable : public nTable {
public:
    // Selection mode 3, pitch 24, gap 2, no insert marker; margins 8, 2, 8, 2; no horizontal
    // scrolling. The row menu is made here (tag: the product's menu tag of this table kind).
    PatchTable(const CRect& size, CFrame* frame, std::int32_t tag,
               CControlListener* contentListener, VGEditor* editor, TrueTypeFont* font,
               std::int32_t maxRowCount, DevicePlug* plug);
    ~PatchTable() override;

    // ---- drag and drop (the kit's calls; the results below are what they decide) -------------
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    void onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    void onDragMove(CDragContainer* drag, const CPoint& where) override;
    const std::vector<std::int32_t>& getAcceptedDropKinds() override;

    // -1 no drag container, 0 not accepted, 1 accepted (a move), 2 accepted with Alt (a copy).
    std::int32_t dragEnterResult(CDragContainer* drag, const CPoint& where);
    std::int32_t dragMoveResult(CDragContainer* drag, const CPoint& where);

    nTableRow* createRow(const CRect& rect, std::int32_t tag, std::int32_t index) override;
    // Rebuilds the slot menu for the selection and the right-clicked row (getMenuRow).
    void prepareRowMenu() override;

    // The drag text of the selected rows as one binary item; remembers the shown bank's number
    // so that the drop can tell whether the bank list changed under the drag.
    void writeSelectionToDropSource(CDropSource* source);

    // ---- what the rows and the editor read -----------------------------------------------------
    bool isPerformanceTable() const;
    // Only the product's own two tables take drags.
    bool acceptsDrags() const;
    // The product's slot count of this table kind (32 or 128 on the rack).
    std::int32_t slotCount() const;
    // The drag text member of this table kind.
    const char* dragMember() const;
    // Whether a program change may go out from this table (device settings, see the .cpp).
    bool programChangeAllowed() const;
    // The program change of slot `slot` of the shown bank (bank select = the bank's row in the
    // bank list); false when nothing was sent.
    bool sendProgramChange(std::int32_t slot);
    DevicePlug* getPlug() const { return plug; }
    // The product's binding of this table to a bank, null for a bank manager table.
    const FixedBankTable* fixedBank() const;
    // The bank this table shows: its bound bank, else the bank manager's.
    SelectedBank tableBank() const;
    std::int32_t getDragKind() const { return dragKind; }
    float getLastAutoScrollY() const { return lastAutoScrollY; }
    // How long a drop waits for the bank store (2 s; tests shorten it).
    void setStoreWaitLimit(std::chrono::milliseconds limit) { storeWaitLimit = limit; }

protected:
    // The drop policy: rewrite the shown bank after `moved` (ascending, distinct, below the slot
    // count) were dropped before slot `dropRow`. The rack reorders inside the bank and selects
    // the moved block at its new place. False when nothing could be moved (no bank, the bank
    // list changed since the drag began, the store stayed busy).
    virtual bool applyDrop(const std::vector<std::int32_t>& moved, std::int32_t dropRow);
    // The copy of a bound table: the `copied` slots (ascending) of the bank of `source` go in
    // before slot `dropRow` of this table's bank, which loses as many empty slots from there on
    // and is renumbered (bank and program bytes, dump bytes 7 and 8). Too few empty slots at or
    // after dropRow: an alert, and neither bank changes. False when the store stayed busy.
    virtual bool copyFromOtherBank(const std::vector<std::int32_t>& copied, std::int32_t dropRow,
                                   const FixedBankTable& source);
    // The other bound table whose drag text the drag carries, with its rows; null when none.
    const FixedBankTable* copySource(CDragContainer& drag, std::vector<std::int32_t>& rows) const;
    // Rewrites the slots of `bank` in `order` (record k becomes old record order[k]); the
    // store's busy mark is held.
    void reorderSlots(Bank& bank, const std::vector<std::int32_t>& order);
    const TableProduct& product() const;

    std::int32_t dragKind = -1;
    DevicePlug* plug;
    float lastAutoScrollY = -1.0f;
    // The number of the bank shown when the drag text was written; -1 when none.
    std::int32_t dragBankNumber = -1;
    std::chrono::milliseconds storeWaitLimit{2000};
    bool autoScrollRerun = false;  // onDragMove re-runs itself once after a scroll request
};

class PatchTableRow : public nTableRow {
public:
    PatchTableRow(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
                  VGEditor* editor, PatchTable* table, TrueTypeFont* font, float rowPitch,
                  float rowGap, std::int32_t rowNumber);
    ~PatchTableRow() override;

    // A double-click with the left button sends the slot's program change.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // A move of more than 3 px from the press starts dragging the selected rows.
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    // "<prog> : <name>" of this row's slot (" ... + n more" for n further selected rows).
    CBitmap* getDragImage() override;
    const std::vector<std::int32_t>& getAcceptedDropKinds() override;

    const CPoint& getPressPoint() const { return pressPoint; }

private:
    PatchTable* patchTable() const;
    CPoint pressPoint;
};
