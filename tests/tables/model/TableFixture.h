#pragma once
// A table on the framework editor's offscreen frame, with the rack's fonts: the editor is the
// cells' listener and the source of their display texts.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "WidgetRig.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "tables/nTable.h"
#include "tables/nTableInsert.h"
#include "tables/nTableRow.h"

namespace tabletest {

inline TrueTypeFont* tableFont() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

// Every table here: at (10, 20), 300 x 200, pitch 24, gap 2, margins 8, 2, 8, 2 as the
// product tables set them.
inline const CRect kTableRect(10, 20, 310, 220);

class TableTest : public ::testing::Test {
protected:
    using Factory = std::function<nTable*(VGEditor*, CFrame*)>;

    // Opens the rig with the table the factory makes (the default nTable otherwise).
    nTable* make(std::int32_t maxRows, bool canAddRows, std::int32_t mode,
                 const Factory& factory = nullptr, const CRect& rect = kTableRect) {
        nTable* made = nullptr;
        EXPECT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& f) {
            made = factory ? factory(&ed, &f)
                           : new nTable(rect, &f, 77, &ed, &ed, tableFont(), maxRows, canAddRows,
                                        24.0f, 2.0f, mode);
            made->setContentMargins(8, 2, 8, 2);
            f.addView(made);
        }));
        table = made;
        return made;
    }

    // A table of `rows` rows, one row-number column, laid out now.
    nTable* makeRows(std::int32_t rows, std::int32_t mode, std::int32_t maxRows = 33) {
        make(maxRows, false, mode);
        table->addRowNumberColumn(0, 0, 40, 0xff808080u, 0, false);
        table->setRowCount(rows);
        table->invalidateRows(false, true);
        return table;
    }

    // The point (parent coordinates) in the middle of row i's unused right part.
    CPoint rowPoint(std::int32_t i) const {
        const CRect& r = table->CView::getViewSize();
        return CPoint(r.left + 200.0f, r.top + 2.0f + 24.0f * float(i) + 12.0f);
    }

    std::vector<std::int32_t> selectedBits() {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < table->getRowCount(); ++i)
            if (table->isRowSelected(i)) out.push_back(i);
        return out;
    }

    widgettest::WidgetRig rig;
    nTable* table = nullptr;
};

// Holds a table's lock on another thread until released; waits on conditions, never sleeps.
class LockHolder {
public:
    explicit LockHolder(nTable& t) : table(t) {
        thread = std::thread([this] {
            table.enter();
            {
                std::lock_guard<std::mutex> g(m);
                held = true;
            }
            cv.notify_all();
            std::unique_lock<std::mutex> lk(m);
            cv.wait(lk, [this] { return releaseNow; });
            table.leave();
        });
        std::unique_lock<std::mutex> lk(m);
        cv.wait_for(lk, std::chrono::seconds(30), [this] { return held; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> g(m);
            releaseNow = true;
        }
        cv.notify_all();
        if (thread.joinable()) thread.join();
    }
    ~LockHolder() { release(); }

private:
    nTable& table;
    std::thread thread;
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool releaseNow = false;
};

}  // namespace tabletest
