#pragma once
// The framework editor of the widget rig with the editor state the tables read, set by the
// tests: a bank list snapshot, the selected bank, the clipboards, the focused parameters and
// the copied drum key; bank refresh requests are counted. TableRig opens it like the widget rig
// opens its editor.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "TestProduct.h"
#include "WidgetRig.h"
#include "core/AtomicFlag.h"
#include "device/Banks.h"
#include "tables/TableEditorState.h"
#include "tables/TableProduct.h"

namespace tabletest {

class TableTestEditor : public qoredtest::TestEditor, public TableEditorState {
public:
    TableTestEditor(PlugBase* plug, const QorEdProduct& product)
        : qoredtest::TestEditor(plug, product) {}

    const TableProduct& tableProduct() const override { return *description; }
    BankListPtr bankListSnapshot() const override;
    Banks* bankStore() const override { return store.load(); }
    std::int32_t shownBankIndex() const override { return selectedBank.load(); }
    bool hasPerformanceClipboard() const override;
    bool hasSoundClipboard() const override;
    std::int32_t focusedPartParam() const override { return focusedPart.load(); }
    std::int32_t focusedLayerParam() const override { return focusedLayer.load(); }
    float drumKeyClipboard() const override { return copiedKey.load(); }
    void requestBankRefresh() override;

    // The value texts of the product whose tables a test shows (the test product knows only its
    // own parameters): a tag the map holds answers its text, others the editor's own.
    void getParameterDisplayText(std::int32_t tag, char* text, std::size_t size,
                                 std::int32_t context, std::int32_t precision) override;
    std::map<std::int32_t, std::string> displayTexts;

    void setBankList(BankListPtr list);
    void setPerformanceClipboard(std::optional<BankPerformance> record);
    void setSoundClipboard(std::optional<BankSound> record);

    const TableProduct* description = &tobrace::tableProduct();
    std::atomic<Banks*> store{nullptr};
    std::atomic<std::int32_t> selectedBank{-1};
    std::atomic<std::int32_t> focusedPart{-1};
    std::atomic<std::int32_t> focusedLayer{-1};
    std::atomic<float> copiedKey{-1.0f};
    // Raised by requestBankRefresh; the count says how often it was asked.
    AtomicFlag bankRefresh;
    std::atomic<int> bankRefreshRequests{0};

private:
    mutable std::mutex lock_;  // the editor's lock over the snapshot and the clipboards
    BankListPtr bankList_;
    std::optional<BankPerformance> perfClipboard_;
    std::optional<BankSound> soundClipboard_;
};

// The widget rig whose editor keeps the table state.
class TableRig : public widgettest::WidgetRig {
public:
    TableRig();
    TableTestEditor& state() { return *state_; }

private:
    TableTestEditor* state_ = nullptr;  // owned by the plug-in object
};

// A bank list of the tests: banks with these numbers, each named "Bank <n>", empty slots.
BankListPtr makeBankList(std::initializer_list<int> numbers);

}  // namespace tabletest
