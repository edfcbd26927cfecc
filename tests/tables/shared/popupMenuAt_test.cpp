// Opening a table's menu at the clicked point: where the pop-up opens, that the choice reaches
// the menu's listener before the call returns, and that the menu leaves the container again
// while its owner keeps it for the next time.

#include "tables/popupMenuAt.h"

#include <gtest/gtest.h>

#include <memory>

#include "WidgetRig.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CViewContainer.h"
#include "kit/gui/PopupMenu.h"

namespace {

class PopupMenuAtTest : public ::testing::Test {
protected:
    void SetUp() override {
        setPopupMenuHost(&host);
        frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), nullptr, nullptr);
        box = new CViewContainer(CRect(40, 30, 240, 180), frame.get());
        frame->addView(box);
        // As a table keeps its row menu: hidden, outside any container, one extra reference.
        menu = new COptionMenu(CRect(), &listener, 3823);
        menu->addEntry("Request dump");
        menu->addEntry("Send dump");
        menu->setVisible(false);
    }
    void TearDown() override {
        frame.reset();
        delete menu;
        setPopupMenuHost(nullptr);
    }

    ScriptedPopupMenu host;
    widgettest::RecordingListener listener;
    std::unique_ptr<CFrame> frame;
    CViewContainer* box = nullptr;
    COptionMenu* menu = nullptr;
};

TEST_F(PopupMenuAtTest, OpensAtThePointAndReportsBeforeReturning) {
    bool reportedInside = false;
    listener.onChange = [&](CControl*) { reportedInside = box->isChild(menu); };
    host.answer({1});
    CPoint where(90, 110);  // the container's parent's coordinates
    EXPECT_EQ(popupMenuAt(box, menu, where), kMouseDownEventHandledButDontNeedMovedOrUpEvents);

    EXPECT_EQ(where, CPoint(50, 80));  // made relative to the container
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].menu, menu);
    EXPECT_EQ(host.shown()[0].framePoint, CPoint(90, 110));
    EXPECT_TRUE(reportedInside);
    EXPECT_EQ(widgettest::changesOf(listener), (widgettest::Changes{{3823, 1.0f}}));

    // Out of the container again, and still the caller's: it opens once more.
    EXPECT_FALSE(box->isChild(menu));
    host.answer({0});
    CPoint again(41, 31);
    EXPECT_EQ(popupMenuAt(box, menu, again), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(host.shown().back().framePoint, CPoint(41, 31));
    EXPECT_EQ(widgettest::changesOf(listener), (widgettest::Changes{{3823, 1.0f}, {3823, 0.0f}}));
    EXPECT_FALSE(box->isChild(menu));
}

TEST_F(PopupMenuAtTest, CancelReportsNothingAndMissingPiecesAreNotHandled) {
    host.cancelNext();
    CPoint where(60, 60);
    EXPECT_EQ(popupMenuAt(box, menu, where), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_FALSE(box->isChild(menu));

    CPoint untouched(60, 60);
    EXPECT_EQ(popupMenuAt(nullptr, menu, untouched), kMouseEventNotHandled);
    EXPECT_EQ(popupMenuAt(box, nullptr, untouched), kMouseEventNotHandled);
    EXPECT_EQ(untouched, CPoint(60, 60));
    EXPECT_EQ(host.shown().size(), 1u);
}

TEST_F(PopupMenuAtTest, AMenuShownElsewhereIsNotTakenFromItsContainer) {
    auto* other = new CViewContainer(CRect(0, 0, 30, 30), frame.get());
    frame->addView(other);
    other->addView(menu);
    CPoint where(60, 60);
    EXPECT_EQ(popupMenuAt(box, menu, where), kMouseEventNotHandled);
    EXPECT_TRUE(other->isChild(menu));
    EXPECT_TRUE(host.shown().empty());
    other->removeView(menu, false);
}

}  // namespace
