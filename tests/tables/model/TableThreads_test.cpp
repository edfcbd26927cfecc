// The table between threads, as the OpenGL path uses it: a render thread draws (and lays out)
// while the GUI thread changes rows, selection and cells and presses rows, both under the
// frame's view-tree lock as the kit takes it, and a model thread hands cell texts over under the
// table lock only. Run in the ThreadSanitizer configuration too.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "TableFixture.h"
#include "editor/CDIB.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

namespace {

using namespace tabletest;

using TableThreads = TableTest;

TEST_F(TableThreads, RenderGuiAndModelThreadsShareTheTable) {
    make(12, true, 3);
    table->addRowNumberColumn(0, 0, 30, 0xff808080u, 1, false);
    table->addValueTextColumn(1, 40, 60, 300, false, 0xff8bafc6u, 0xff4ca0dfu, 1, true);
    table->addLabelColumn(2, 110, 60, 0xff808080u, 0, "label", false);
    table->setRowCount(8);
    table->invalidateRows(false, true);
    CFrame& frame = rig.frame();
    auto& viewLock = frame.getViewLock();

    std::atomic<bool> stop{false};
    std::atomic<int> draws{0};
    std::thread render([&] {
        const CRect size = frame.getViewSize();
        auto picture = std::make_unique<CDIB>(int(size.getWidth()), int(size.getHeight()), false);
        COffscreenContext context(picture.get());
        while (!stop.load()) {
            std::lock_guard<std::recursive_timed_mutex> guard(viewLock);
            table->drawRect(&context, table->CView::getViewSize());
            ++draws;
        }
    });
    std::thread model([&] {
        for (int i = 0; !stop.load(); ++i) {
            const std::string text = "t" + std::to_string(i % 10);
            table->setCellText(i % 8, -1, text.c_str());
            table->setActiveRow(-1);
        }
    });

    for (int i = 0; i < 300; ++i) {
        std::lock_guard<std::recursive_timed_mutex> guard(viewLock);
        table->setRowCount(4 + i % 8);
        table->invalidateRows(i % 2 == 0, i % 3 == 0);
        table->refreshRows();
        table->selectRow(i % 4);
        table->setRowSelected(i % 5, true);
        table->setCellValue(i % 4, 300 + i % 4, float(i % 2));
        CPoint where = rowPoint(i % 4);
        table->onMouseDown(where, kLButton);
        where = rowPoint(i % 4);
        table->onMouseUp(where, kLButton);
    }
    // Let the render thread lay out what the last changes requested.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int seen = draws.load();
         draws.load() < seen + 3 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::yield();
    stop = true;
    render.join();
    model.join();

    std::lock_guard<std::recursive_timed_mutex> guard(viewLock);
    table->invalidateRows(true, true);
    EXPECT_EQ(table->getRowObjectCount(), table->getRowCount());
    for (std::int32_t i = table->getRowCount(); i < 12; ++i) EXPECT_FALSE(table->isRowSelected(i));
    for (std::int32_t r : table->getSelectionOrder()) EXPECT_TRUE(table->isRowSelected(r));
}

}  // namespace
