#pragma once
// Either product's editor under its edit gestures and idle services: the drag of one control as
// the host's automation, the undo list and host calls it leaves, the open window's own views, a
// bank list with the layer counts the idle shows, and fresh table columns for the focus column.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ProductEditorFixture.h"
#include "device/Banks.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "tables/TobraceTable.h"
#include "tables/nTableContainer.h"
#include "tables/nTableHeading.h"

namespace pagestest {

// The font the tables of both layouts draw with.
inline TrueTypeFont* tableFont() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

// The title of a container's heading at `position` as the next drawing shows it.
inline std::string drawnHeading(const nTableContainer& container, std::size_t position) {
    nTableHeading* h = container.getHeadings().at(position);
    CDIB image(200, 40, false);
    COffscreenContext context(&image);
    h->draw(&context);
    return h->getText();
}

// A product's editor fixture (EditorTest) with the gesture helpers.
template <typename EditorTest>
class GestureTest : public EditorTest {
protected:
    // One drag of the editor's control `tag`: the gesture's start, each id set to its value
    // (as the spreading handler would), the gesture's end.
    void drag(std::int32_t tag, const std::vector<std::pair<std::int32_t, float>>& values) {
        this->editor->beginEdit(tag);
        for (const auto& [id, value] : values) this->plug->setParameterAutomated(id, value);
        this->editor->endEdit(tag);
    }
    std::vector<std::int32_t> undoIndices() const {
        std::vector<std::int32_t> indices;
        for (const UndoEntry& entry : this->plug->undoEntries()) indices.push_back(entry.index);
        return indices;
    }
    static long countOf(const std::vector<std::int32_t>& list, std::int32_t value) {
        return std::count(list.begin(), list.end(), value);
    }
    // How often the host heard `opcode` for `index`.
    long hostCalls(VstInt32 opcode, std::int32_t index) const {
        const auto calls = this->host.calls();
        return std::count_if(calls.begin(), calls.end(), [&](const testsupport::HostCall& c) {
            return c.opcode == opcode && c.index == index;
        });
    }
};

// The fixture (Base) with its editor open on the product's layout.
template <typename Base>
class OpenIdleTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        ASSERT_TRUE(this->open());
        frame = this->editor->getFrame();
    }
    // A view the element builder would make, placed in the frame (which owns it).
    template <typename T>
    T* place(T* view) {
        frame->addView(view);
        return view;
    }
    CFrame* frame = nullptr;
};

// An open editor (Base) whose device id has a bank list the test fills.
template <typename Base>
class LayerBanksTest : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure()) return;
        store = &this->plug->bankStore();
        list = store->getList(this->plug->getDeviceId());
        ASSERT_NE(list, nullptr) << "the instance's device id has no bank list";
    }
    // Banks numbered as given; bank i's sounds have layer counts summing to layers[i].
    void setBanks(const std::vector<int>& numbers, const std::vector<int>& layers = {}) {
        ASSERT_TRUE(store->tryLock());
        list->clear();
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            Bank bank(numbers[i], "B", 128, 32);
            int left = i < layers.size() ? layers[i] : 0;
            for (BankSound& sound : bank.sounds) {
                sound.layers = std::min(left, 16);
                left -= sound.layers;
            }
            list->push_back(std::move(bank));
        }
        store->unlock();
    }
    Banks* store = nullptr;
    BankListPtr list;
};

// A fresh table of `rect` under the layout's container, with `columns` columns of its own
// (titled "OLD", `width` wide) for the focus column to replace.
inline TobraceTable* freshColumnsTable(nTableContainer& container, CFrame* frame, CRect rect,
                                       std::int32_t tableTag, PageEditor* editor,
                                       std::int32_t selectionMode, std::int32_t stride,
                                       std::int32_t selectionTag, DevicePlug* plug,
                                       std::int32_t columns, float width) {
    auto* table = new TobraceTable(rect, frame, tableTag, editor, editor, tableFont(), 16,
                                   selectionMode, stride, selectionTag, plug);
    container.setTable(table);
    container.addView(table);
    for (std::int32_t i = 0; i < columns; ++i)
        container.addValueTextColumn("OLD", i, width * static_cast<float>(i), width, 9000 + i,
                                     false, false, -1, 0xff808080u, 0xff808080u, 1, true);
    return table;
}

}  // namespace pagestest
