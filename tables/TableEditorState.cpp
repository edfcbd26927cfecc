/*
 * Leads a table from its plain editor pointer to the table state, and from there to the shown bank
 * and the product, with a fallback at each step.
 */
#include "tables/TableEditorState.h"

#include "editor/VGEditor.h"
#include "tables/TableProduct.h"

TableEditorState* TableEditorState::of(VGEditor* editor) {
    return dynamic_cast<TableEditorState*>(editor);
}

SelectedBank selectedBankOf(const TableEditorState* state) {
    SelectedBank selected;
    if (!state) return selected;
    selected.list = state->bankListSnapshot();
    const std::int32_t index = state->shownBankIndex();
    if (!selected.list || index < 0 || static_cast<std::size_t>(index) >= selected.list->size())
        return selected;
    // Index and bank are set together, so a caller that finds bank null also finds index -1.
    selected.index = index;
    selected.bank = &(*selected.list)[static_cast<std::size_t>(index)];
    return selected;
}

const TableProduct& tableProductOf(VGEditor* editor) {
    if (const TableEditorState* state = TableEditorState::of(editor)) return state->tableProduct();
    return unboundTableProduct();
}
