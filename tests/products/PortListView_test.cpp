// The MIDI Setup dialog's port list view, in a frame without a window: only a press on a box
// counts and shows at once, the rows scroll vertically only, and a refill shows the real state.

#include "standalone/program/PortListView.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "kit/gui/CFrame.h"

namespace {

using standalone::PortListEntry;
using standalone::PortListView;

std::vector<PortListEntry> ports(int count, int openEvery = 0) {
    std::vector<PortListEntry> out;
    for (int i = 0; i < count; ++i)
        out.push_back({"Port " + std::to_string(i), openEvery > 0 && i % openEvery == 0});
    return out;
}

class PortList : public ::testing::Test {
protected:
    void SetUp() override {
        // 5 whole rows of 16 pixels fit inside the border.
        list = new PortListView(CRect(10, 20, 310, 20 + 2 + 5 * PortListView::kRowHeight));
        frame.addView(list);
        list->onToggle = [this](std::int32_t index, const std::string& name, bool enable) {
            toggles.emplace_back(index, name, enable);
        };
    }

    CMouseEventResult press(float x, float y, std::int32_t buttons = kLButton) {
        CPoint where(x, y);
        return list->onMouseDown(where, buttons);
    }
    CPoint centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    CFrame frame{CRect(0, 0, 400, 300), nullptr, nullptr};
    PortListView* list = nullptr;
    std::vector<std::tuple<std::int32_t, std::string, bool>> toggles;
};

TEST_F(PortList, OnlyAPressOnABoxCountsAndItShowsAtOnce) {
    list->setEntries(ports(3, 2));  // 0 and 2 open
    ASSERT_EQ(list->visibleRows(), 5);
    EXPECT_FALSE(list->hasScrollBar());

    // The box of row 1 (closed): ticks it and asks to enable port 1.
    const CPoint box1 = centre(list->boxRect(1));
    press(box1.x, box1.y);
    EXPECT_TRUE(list->entries()[1].open);
    // Row 0 (open): clears it and asks to disable.
    const CPoint box0 = centre(list->boxRect(0));
    press(box0.x, box0.y);
    EXPECT_FALSE(list->entries()[0].open);
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[0], std::make_tuple(1, std::string("Port 1"), true));
    EXPECT_EQ(toggles[1], std::make_tuple(0, std::string("Port 0"), false));

    // The name, the empty rows below the last port, the right button: nothing.
    press(box1.x + 60, box1.y);
    press(box1.x, list->getViewSize().bottom - 4);
    press(box1.x, box1.y, kRButton);
    EXPECT_EQ(toggles.size(), 2u);

    // The refill shows what the host reports, whatever the boxes showed.
    list->setEntries(ports(3));
    EXPECT_FALSE(list->entries()[1].open);

    // Rows that carry the system's position (the program's own ports left out) report it.
    list->setEntries({{"Synth out", false, 0}, {"Keys out", false, 2}});
    const CPoint keys = centre(list->boxRect(1));
    press(keys.x, keys.y);
    ASSERT_EQ(toggles.size(), 3u);
    EXPECT_EQ(toggles[2], std::make_tuple(2, std::string("Keys out"), true));
}

TEST_F(PortList, RowsScrollVerticallyAndPressesFollowTheScroll) {
    list->setEntries(ports(12));
    ASSERT_TRUE(list->hasScrollBar());
    EXPECT_EQ(list->topRow(), 0);

    // Wheel down by one notch: three rows.
    const float down = -1.0f;
    EXPECT_TRUE(list->onWheel(CPoint(100, 40), kMouseWheelAxisY, down, 0));
    EXPECT_EQ(list->topRow(), 3);
    // No horizontal scrolling.
    EXPECT_FALSE(list->onWheel(CPoint(100, 40), kMouseWheelAxisX, down, 0));
    EXPECT_EQ(list->topRow(), 3);
    // Rows above the top are not shown, and the first shown row's box is at the top.
    EXPECT_EQ(list->boxRect(2), CRect());
    const CPoint first = centre(list->boxRect(3));
    EXPECT_LT(first.y, list->getViewSize().top + PortListView::kRowHeight + 1);
    press(first.x, first.y);
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(std::get<0>(toggles[0]), 3);
    EXPECT_EQ(std::get<1>(toggles[0]), "Port 3");

    // Scrolling stops at the last page, also from a large wheel step.
    const float far = -10.0f;
    list->onWheel(CPoint(100, 40), kMouseWheelAxisY, far, 0);
    EXPECT_EQ(list->topRow(), 12 - 5);
    // A press on the track above the thumb pages up.
    const CRect bar(list->getViewSize().right - 1 - PortListView::kScrollBarWidth,
                    list->getViewSize().top + 1, list->getViewSize().right - 1,
                    list->getViewSize().bottom - 1);
    press(bar.left + 4, bar.top + 2);
    EXPECT_EQ(list->topRow(), 2);

    // A refill with fewer ports keeps the position where it can.
    list->setEntries(ports(6));
    EXPECT_EQ(list->topRow(), 1);
    list->setEntries(ports(2));
    EXPECT_EQ(list->topRow(), 0);
    EXPECT_FALSE(list->hasScrollBar());
}

}  // namespace
