// The editor state the tables read, reached through the VGEditor pointer a table holds: the
// rig's editor keeps it, an editor without it gives none, and the selected bank comes with the
// snapshot that keeps it alive.

#include "tables/TableEditorState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "TableTestEditor.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "tables/ParamTableProduct.h"
#include "tables/TableProduct.h"

namespace {

using tabletest::makeBankList;
using tabletest::TableRig;

TEST(TableEditorState, TheRigsEditorIsFoundThroughItsVGEditorPointer) {
    TableRig rig;
    VGEditor* editor = &rig.editor();
    EXPECT_EQ(TableEditorState::of(editor), &rig.state());
    EXPECT_EQ(&tableProductOf(editor), &tobrace::tableProduct());

    // Without an editor (or with one that keeps no table state) there is none, and the
    // description is no product's: no table tags, no device parameters.
    EXPECT_EQ(TableEditorState::of(nullptr), nullptr);
    EXPECT_EQ(&tableProductOf(nullptr), &unboundTableProduct());
    EXPECT_EQ(tableProductOf(nullptr).soundTableTag, -1);
    EXPECT_EQ(tableProductOf(nullptr).paramTable->find(1300), nullptr);
    EXPECT_EQ(selectedBankOf(nullptr).bank, nullptr);

    // The replaced editor opens and closes like the rig's own.
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame& frame) {
        frame.addView(new CViewContainer(CRect(0, 0, 50, 50), &frame));
    }));
    EXPECT_EQ(TableEditorState::of(&rig.editor()), &rig.state());
}

TEST(TableEditorState, SelectedBankIsNoneOutsideTheList) {
    TableRig rig;
    auto& state = rig.state();
    struct Case {
        const char* what;
        bool withList;
        std::int32_t index;
        int expectedNumber;  // 0: no bank
    };
    const Case cases[] = {
        {"no list", false, 0, 0}, {"index -1", true, -1, 0}, {"first", true, 0, 1},
        {"last", true, 1, 100},   {"one past", true, 2, 0},  {"far past", true, 1000, 0},
    };
    for (const Case& c : cases) {
        state.setBankList(c.withList ? makeBankList({1, 100}) : nullptr);
        state.selectedBank = c.index;
        const SelectedBank selected = selectedBankOf(&state);
        if (c.expectedNumber == 0) {
            EXPECT_EQ(selected.bank, nullptr) << c.what;
            EXPECT_EQ(selected.index, -1) << c.what;
        } else {
            ASSERT_NE(selected.bank, nullptr) << c.what;
            EXPECT_EQ(selected.bank->number, c.expectedNumber) << c.what;
            EXPECT_EQ(selected.index, c.index) << c.what;
        }
    }
}

TEST(TableEditorState, SnapshotKeepsTheBankAliveWhenTheEditorRereadsItsList) {
    TableRig rig;
    auto& state = rig.state();
    state.setBankList(makeBankList({1, 100}));
    state.selectedBank = 1;
    const SelectedBank held = selectedBankOf(&state);
    ASSERT_NE(held.bank, nullptr);
    std::weak_ptr<BankList> old = held.list;

    // The editor's idle re-reads the list while a table still reads the old one.
    state.setBankList(makeBankList({1}));
    ASSERT_FALSE(old.expired());
    EXPECT_EQ(held.bank->number, 100);
    EXPECT_EQ(held.bank->sounds.size(), 128u);
    EXPECT_EQ(selectedBankOf(&state).bank, nullptr);  // index 1 is past the new list
}

}  // namespace
