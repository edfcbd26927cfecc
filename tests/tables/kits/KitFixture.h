#pragma once
// A product table on the table rig's editor (which keeps the table state) with a recording
// listener, and the scripted pop-up host answering its menus.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "TableTestEditor.h"
#include "WidgetRig.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/PopupMenu.h"
#include "tables/nTable.h"

namespace kittest {

using Rows = std::vector<std::int32_t>;
using widgettest::Changes;

inline TrueTypeFont* tableFont() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

inline const CRect kTableRect(10, 20, 310, 220);

// Installs the scripted pop-up host for the life of the object.
struct ScriptedPopups {
    ScriptedPopups() { setPopupMenuHost(&host); }
    ~ScriptedPopups() { setPopupMenuHost(nullptr); }
    ScriptedPopupMenu host;
};

template <typename Table>
class KitTableTest : public ::testing::Test {
protected:
    using Factory = std::function<Table*(tabletest::TableTestEditor&, CFrame&, CControlListener*)>;

    Table* open(const Factory& factory) {
        Table* made = nullptr;
        EXPECT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            made = factory(rig.state(), f, &listener);
            f.addView(made);
        }));
        table = made;
        return made;
    }

    // The point (parent coordinates) at x `x` from the table's left edge in the middle of row i
    // (margins 8, 2 and pitch 24, unscrolled).
    CPoint rowPoint(std::int32_t i, float x = 200.0f) const {
        const CRect& r = table->CView::getViewSize();
        return CPoint(r.left + x, r.top + 2.0f + 24.0f * float(i) + 12.0f);
    }

    Rows selectedBits() {
        Rows out;
        for (std::int32_t i = 0; i < table->getRowCount(); ++i)
            if (table->isRowSelected(i)) out.push_back(i);
        return out;
    }

    tabletest::TableRig rig;
    widgettest::RecordingListener listener;
    Table* table = nullptr;
};

}  // namespace kittest
