/*
 * Implements an editor whose table state the tests set directly, and the rig that installs it in
 * place of the plug-in object's first editor. The bank list and both clipboards are set and read
 * under one mutex, so a reader gets a whole value while another thread replaces it. Display texts
 * come from a map outside that lock, with the base editor as the fallback.
 */
#include "TableTestEditor.h"

#include <cstdio>
#include <string>
#include <utility>

namespace tabletest {

BankListPtr TableTestEditor::bankListSnapshot() const {
    std::lock_guard guard(lock_);
    return bankList_;
}

bool TableTestEditor::hasPerformanceClipboard() const {
    std::lock_guard guard(lock_);
    return perfClipboard_.has_value();
}

bool TableTestEditor::hasSoundClipboard() const {
    std::lock_guard guard(lock_);
    return soundClipboard_.has_value();
}

void TableTestEditor::getParameterDisplayText(std::int32_t tag, char* text, std::size_t size,
                                              std::int32_t context, std::int32_t precision) {
    const auto found = displayTexts.find(tag);
    // A null buffer or a size of zero also goes to the base editor, so snprintf below has room for
    // its terminating zero.
    if (found == displayTexts.end() || !text || size == 0) {
        qoredtest::TestEditor::getParameterDisplayText(tag, text, size, context, precision);
        return;
    }
    std::snprintf(text, size, "%s", found->second.c_str());
}

void TableTestEditor::requestBankRefresh() {
    bankRefresh.testAndSet();
    ++bankRefreshRequests;
}

void TableTestEditor::setBankList(BankListPtr list) {
    std::lock_guard guard(lock_);
    bankList_ = std::move(list);
}

void TableTestEditor::setPerformanceClipboard(std::optional<BankPerformance> record) {
    std::lock_guard guard(lock_);
    perfClipboard_ = std::move(record);
}

void TableTestEditor::setSoundClipboard(std::optional<BankSound> record) {
    std::lock_guard guard(lock_);
    soundClipboard_ = std::move(record);
}

// The editor made with the test product is replaced by one that keeps the table state: the new
// editor hands itself to the plug-in object, which deletes the one it had.
TableRig::TableRig() {
    state_ = new TableTestEditor(product.plug.get(), qoredtest::testProductDescription());
    if (product.plug->getEditor() != state_) product.plug->setEditor(state_);
    // The product still points at the editor just replaced and deleted; without this line that
    // pointer would dangle.
    product.editor = state_;
}

BankListPtr makeBankList(std::initializer_list<int> numbers) {
    auto list = std::make_shared<BankList>();
    for (int number : numbers) list->emplace_back(number, "Bank " + std::to_string(number));
    return list;
}

}  // namespace tabletest
