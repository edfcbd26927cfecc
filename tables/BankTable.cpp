/*
 * Supplies the bank list's two popup menus and passes its selection on to the listener. The
 * constructor builds both menus hidden and hands them to the base table, and the two prepare
 * methods bring them up to date from the editor's state and the row in question. Both ways of
 * selecting a row end in one report, which carries the row number as a control value.
 */
#include "tables/BankTable.h"

#include "faces/CTagUpdate.h"
#include "kit/gui/COptionMenu.h"
#include "tables/TableEditorState.h"
#include "tables/TableProduct.h"

namespace {
constexpr float kBankRowPitch = 24.0f;
constexpr float kBankRowGap = 2.0f;
constexpr std::int32_t kNeverEmptySingleSelection = 2;
}  // namespace

BankTable::BankTable(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
                     VGEditor* editor, TrueTypeFont* font)
    : nTable(size, frame, tag, listener, editor, font, tableProductOf(editor).bankRows, true,
             kBankRowPitch, kBankRowGap, kNeverEmptySingleSelection),
      product(tableProductOf(editor)),
      selectionTag(product.selectedBankTag) {
    setContentMargins(8, 2, 8, 2);
    setHorizontalScrolling(false);

    // Filled once in the product's entry order. prepareInsertMenu later addresses the entries by
    // the same index, so the two must keep one numbering.
    auto* insert = new COptionMenu(CRect(), listener, product.bankInsertMenuTag);
    for (std::int32_t i = 0; i < product.bankRows; ++i)
        insert->addEntry(product.bankEntryName(i).c_str());
    insert->setVisible(false);
    setInsertMenu(insert);  // the table holds the menu's one reference

    auto* remove = new COptionMenu(CRect(), listener, product.removeBankMenuTag);
    remove->addEntry("Remove");
    remove->setVisible(false);
    setRowMenu(remove);
}

BankTable::~BankTable() = default;

void BankTable::reportSelection(std::int32_t row) {
    if (!contentListener) return;
    // The update is a local object that ends with this method, so the listener has to take the tag
    // and row from it during the call.
    CTagUpdate update(selectionTag, float(row));
    contentListener->valueChanged(&update);
}

void BankTable::selectRow(std::int32_t row) {
    // The base table changes first, so a listener that asks the table during the report finds the
    // new selection.
    nTable::selectRow(row);
    reportSelection(row);
}

void BankTable::setRowSelected(std::int32_t row, bool selected) {
    nTable::setRowSelected(row, selected);
    if (selected) reportSelection(row);
}

void BankTable::prepareRowMenu() {
    if (!rowMenu) return;
    // Rebuilt each time, because the menu may have been emptied for row 0 before.
    rowMenu->removeAllEntry();
    if (menuRow != 0) rowMenu->addEntry("Remove");
}

void BankTable::prepareInsertMenu() {
    if (!insertMenu) return;
    // The copy keeps the list alive while the entries are compared with it.
    const BankListPtr banks = [this] {
        const TableEditorState* state = TableEditorState::of(getEditor());
        return state ? state->bankListSnapshot() : BankListPtr();
    }();
    const std::int32_t entries = insertMenu->getNbEntries();
    for (std::int32_t i = 0; i < entries; ++i) {
        CMenuItem* item = insertMenu->getEntry(i);
        if (!item) continue;
        // Entries keep their state between openings, so each is enabled again before the
        // comparison. Without a list, all of them stay enabled.
        item->setEnabled(true);
        if (!banks) continue;
        const std::int32_t number = product.bankNumberOfEntry(i);
        for (const Bank& bank : *banks)
            if (bank.number == number) {
                item->setEnabled(false);
                break;
            }
    }
}
