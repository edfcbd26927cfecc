#pragma once
// The list of banks the editor's bank manager holds for the device: the RAM bank and the card
// banks, one row per bank. The table keeps no bank data: it reports the selected row, the "+"
// marker's menu of bank names (a bank already in the list is disabled) and the row menu's
// "Remove" (not offered on row 0, the RAM bank) to its listener, the editor, which owns the
// list, sets the row count and fills the cells.

#include <cstdint>

#include "tables/nTable.h"

struct TableProduct;

class BankTable : public nTable {
public:
    BankTable(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
              VGEditor* editor, TrueTypeFont* font);
    ~BankTable() override;

    // The model's selection, then the row is reported under the selection tag (-1 included).
    void selectRow(std::int32_t row) override;
    // The model's operation; selecting reports the row, deselecting reports nothing.
    void setRowSelected(std::int32_t row, bool selected) override;
    // "Remove" on every row but the first, whose menu stays empty and so does not open.
    void prepareRowMenu() override;
    // Every bank name enabled, except those of banks the editor's list already holds.
    void prepareInsertMenu() override;

    std::int32_t getSelectionTag() const { return selectionTag; }

private:
    void reportSelection(std::int32_t row);

    const TableProduct& product;
    std::int32_t selectionTag;
};
