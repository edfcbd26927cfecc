#pragma once
// The editor state the product tables read: the bank list snapshot, the selected bank, the
// clipboards, the focused part and layer parameters, the copied drum key, and the request that
// makes the editor re-read its bank list. A table holds its editor as VGEditor*; a product's
// editor that shows tables also derives from this interface, and the tables find it with
// TableEditorState::of. All of it is called on the GUI thread.

#include <cstdint>

#include "device/Banks.h"

class VGEditor;
struct TableProduct;

class TableEditorState {
public:
    virtual ~TableEditorState() = default;

    // The description of the product whose tables the editor shows.
    virtual const TableProduct& tableProduct() const = 0;

    // A shared reference to the device's bank list as the editor last read it from the bank
    // store, copied under the editor's lock (the copy keeps the list alive while a table reads
    // it); null when the editor has none.
    virtual BankListPtr bankListSnapshot() const = 0;
    // The bank store whose records that list shares (a table rewrites them only while holding
    // its busy mark, BankStoreLock); null when the editor has none.
    virtual Banks* bankStore() const = 0;
    // Index into that list of the bank the bank manager shows; outside the list: no bank.
    virtual std::int32_t shownBankIndex() const = 0;

    // Whether the performance / sound clipboard holds a copied record.
    virtual bool hasPerformanceClipboard() const = 0;
    virtual bool hasSoundClipboard() const = 0;

    // The part-1 / layer-1 parameter id the tables' parameter column shows (the layer waveform
    // tag for the waveform).
    virtual std::int32_t focusedPartParam() const = 0;
    virtual std::int32_t focusedLayerParam() const = 0;

    // The drum key whose values were copied, -1 while none is.
    virtual float drumKeyClipboard() const = 0;

    // Makes the next idle re-read the bank list from the bank store and show it (callable
    // after any change of the store's records).
    virtual void requestBankRefresh() = 0;

    // The state of `editor`, null when it keeps none (no editor, or one without tables).
    static TableEditorState* of(VGEditor* editor);
};

// The bank the bank manager shows, with the snapshot that keeps it alive: `bank` is null when
// there is no editor state, no list, or the selected index lies outside the list.
struct SelectedBank {
    BankListPtr list;
    Bank* bank = nullptr;
    std::int32_t index = -1;
};
SelectedBank selectedBankOf(const TableEditorState* state);

// The product description of the editor's tables: its state's, or the rack's when the editor
// keeps no table state.
const TableProduct& tableProductOf(VGEditor* editor);
