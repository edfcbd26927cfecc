// The keyboard editor's tables with the real pointer (xdotool, from another thread: this thread
// runs the drag's or the pop-up's loop meanwhile), in the editor drawn by the kit and through
// OpenGL. A sound dragged from the flash table towards the RAM table and a drum key dragged along
// the drum kit table: the image follows the pointer just above it, and where it was shows the
// editor again while the drag goes on. A drum key's SOUND cell: its menu opens at the click.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "EditorInX11.h"
#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "editor/CDIB.h"
#include "kit/gui/CViewContainer.h"
#include "kit/gui/FrameDrag.h"
#include "support/XTestSupport.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/nTableRow.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;

struct Point {
    int x = 0;
    int y = 0;
};

// The shown row of `number` below view (null: none).
nTableRow* shownRow(CView* view, std::int32_t number) {
    if (!view || !view->isVisible()) return nullptr;
    if (auto* row = dynamic_cast<nTableRow*>(view); row && row->getRowNumber() == number)
        return row;
    if (auto* container = dynamic_cast<CViewContainer*>(view))
        for (int i = 0; i < container->getNbViews(); ++i)
            if (nTableRow* found = shownRow(container->getView(i), number)) return found;
    return nullptr;
}

bool sameRect(const xtest::ScreenRect& a, const xtest::ScreenRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// What a drag with the real pointer showed: the image's place at two resting points, and how the
// screen looked where it had been at the first once it rested at the second.
struct DragSeen {
    bool began = false;
    xtest::ScreenRect atFirst, atSecond;
    int stillImage = 0;  // pixels that still showed the image
    int likeBefore = 0;  // pixels that showed what was there before the drag
    int compared = 0;
};

class KeyboardTablePointerX11 : public EditorInX11<KeyboardEditorTest> {
protected:
    // The point `down` of the view's height (0 top, 1 bottom), `right` layout units from its left
    // edge (mid-width when negative), in screen pixels.
    Point screenPointOf(CView& view, float down, float right = -1.0f) {
        CFrame* frame = editor->getFrame();
        const CRect& size = view.getViewSize();
        CPoint p(size.left + (right < 0.0f ? size.getWidth() / 2 : right),
                 size.top + size.getHeight() * down);
        view.localToFrame(p);
        scaleFramePointToWindow(frame, p);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame->getSystemWindow(), DefaultRootWindow(display),
                              int(p.x), int(p.y), &x, &y, &child);
        return Point{x, y};
    }

    // Presses the pointer on `from`, moves it past the drag threshold and, once the drag runs,
    // to `first` and then `second`, where the driver thread looks; then Escape ends the drag.
    // The GUI thread (this one) sits in the drag's loop meanwhile. The screen at the second
    // point goes into the screenshots as `what`.
    DragSeen dragAndLook(Point from, Point first, Point second, const std::string& what) {
        DragSeen seen;
        const std::unique_ptr<CDIB> before = xtest::screenPicture(display, area);
        if (!before) return seen;
        const std::string shot = picturePrefix + "-" + GetParam().name + "-" + what + ".png";
        std::atomic<bool> finished{false};
        std::thread driver([&] {
            Display* own = XOpenDisplay(nullptr);
            const auto move = [](Point p) {
                return xtest::xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y)});
            };
            const auto dragAt = [](Point p) {
                return xtest::waitUntil([&] {
                    int x = 0, y = 0;
                    std::int32_t buttons = 0;
                    return currentDragPointer(x, y, buttons) && x == p.x && y == p.y;
                });
            };
            // The image window once it rests at a place other than `other`.
            const auto imageWindow = [&](const xtest::ScreenRect& other) {
                xtest::ScreenRect found;
                xtest::waitUntil([&] {
                    const std::vector<unsigned long> popups = xtest::popupWindows(own);
                    if (popups.size() != 1) return false;
                    found = xtest::screenRectOf(own, popups.front());
                    return found.width > 0 && !sameRect(found, other);
                });
                return found;
            };
            std::unique_ptr<CDIB> image;
            if (own && move(from) && xtest::xdotool({"mousedown", "1"}) &&
                move({from.x, from.y + 8})) {
                seen.began = xtest::waitUntil([] {
                    int x = 0, y = 0;
                    std::int32_t buttons = 0;
                    return currentDragPointer(x, y, buttons);
                });
                if (seen.began && move(first) && dragAt(first)) {
                    seen.atFirst = imageWindow({});
                    if (seen.atFirst.width > 0) image = xtest::screenPicture(own, seen.atFirst);
                }
                if (image && move(second) && dragAt(second)) {
                    const xtest::ScreenRect a = seen.atFirst;
                    const xtest::ScreenRect b = seen.atSecond = imageWindow(a);
                    // Where the image was and is no more: the editor again, soon.
                    xtest::waitUntil([&] {
                        const std::unique_ptr<CDIB> now = xtest::screenPicture(own, area);
                        if (!now) return false;
                        seen.stillImage = seen.likeBefore = seen.compared = 0;
                        for (int y = a.y; y < a.y + a.height; ++y)
                            for (int x = a.x; x < a.x + a.width; ++x) {
                                if (x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height)
                                    continue;
                                const std::uint32_t shown = now->getPixel(x - area.x, y - area.y);
                                ++seen.compared;
                                if (shown == image->getPixel(x - a.x, y - a.y)) ++seen.stillImage;
                                if (shown == before->getPixel(x - area.x, y - area.y))
                                    ++seen.likeBefore;
                            }
                        return seen.compared > 0 && seen.likeBefore * 10 >= seen.compared * 9;
                    });
                    xtest::writeScreenPng(own, area, shot);
                }
            }
            xtest::xdotool({"key", "Escape"});
            xtest::xdotool({"mouseup", "1"});
            if (own) XCloseDisplay(own);
            finished = true;
        });
        pumpUntil([&] { return finished.load(); });
        driver.join();
        written.push_back(shot);
        return seen;
    }

    // The image's lower left corner at the pointer at both points, and what it left shown again.
    static void expectFollowedWithoutTrail(const DragSeen& seen, Point first, Point second) {
        ASSERT_TRUE(seen.began) << "the press and move did not start a drag";
        ASSERT_GT(seen.atFirst.width, 0) << "no drag image showed";
        ASSERT_GT(seen.atSecond.width, 0) << "the drag image did not follow the pointer";
        for (const auto& [rect, pointer] :
             {std::pair{seen.atFirst, first}, std::pair{seen.atSecond, second}}) {
            EXPECT_NEAR(rect.x, pointer.x, 2) << "pointer at " << pointer.x << "," << pointer.y;
            EXPECT_NEAR(rect.y + rect.height, pointer.y, 2)
                << "pointer at " << pointer.x << "," << pointer.y;
        }
        EXPECT_GT(seen.compared, 0);
        EXPECT_GE(seen.likeBefore * 10, seen.compared * 9)
            << seen.stillImage << " of " << seen.compared
            << " pixels where the image was still show it";
    }
};

TEST_P(KeyboardTablePointerX11, AFlashSoundsImageFollowsThePointerAndLeavesNoTrail) {
    if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(openInWindow("keyboard drag host", "parlune-drag"));
    ASSERT_TRUE(xtest::popupWindows(display).empty()) << "a pop-up is already on the display";

    // Named sounds in the flash bank; the system page shows both tables.
    Banks* store = &plug->bankStore();
    BankListPtr list = store->getList(plug->getDeviceId());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(store->tryLock());
    list->clear();
    list->emplace_back(1, "FLS001", store->product().soundSlots, 0);
    list->emplace_back(2, "RAM002", store->product().soundSlots, 0);
    for (int k = 0; k < 4; ++k) {
        BankSound& sound = (*list)[0].sounds[std::size_t(k)];
        sound.name = "Flash Sound " + std::to_string(k);
        sound.layers = 1;
        sound.data = std::vector<std::uint8_t>(16, 0x11);
    }
    store->unlock();
    {
        std::lock_guard hold(*editor);
        editor->editorBankList = list;
    }
    command(kGUISystem, 1.0f);
    PatchTable* flash = Access::flsSoundTable(*editor);
    PatchTable* ram = Access::ramSoundTable(*editor);
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(ram, nullptr);
    flash->invalidateRows(false, true);
    ram->invalidateRows(false, true);
    ASSERT_TRUE(pumpUntil([&] { return shownRow(flash, 1) && shownRow(ram, 6); }));
    flash->selectRow(1);
    ASSERT_TRUE(settle());

    const Point from = screenPointOf(*shownRow(flash, 1), 0.5f);
    const Point to = screenPointOf(*shownRow(ram, 6), 0.5f);
    const Point first{(from.x + to.x) / 2, (from.y + to.y) / 2 + 40};
    const Point second{first.x + 60, first.y + 50};
    const DragSeen seen = dragAndLook(from, first, second, "drag-in-progress");
    expectFollowedWithoutTrail(seen, first, second);
    closeAndComparePictures();
}

TEST_P(KeyboardTablePointerX11, ADrumKeysImageFollowsThePointerAndLeavesNoTrail) {
    if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(openInWindow("keyboard drag host", "parlune-drag-key"));
    ASSERT_TRUE(xtest::popupWindows(display).empty()) << "a pop-up is already on the display";
    command(kGUIDrumKit, 1.0f);
    DrumKitTable* keys = Access::drumKitTableRef(*editor);
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shownRow(keys, 2) && shownRow(keys, 8); }));
    keys->selectRow(2);
    ASSERT_TRUE(settle());

    // Pressed on the key's name: the value cells take their own drags.
    const Point from = screenPointOf(*shownRow(keys, 2), 0.5f, 15.0f);
    const Point to = screenPointOf(*shownRow(keys, 8), 0.5f, 15.0f);
    const Point first{from.x + 40, (from.y + to.y) / 2};
    const Point second{first.x + 70, to.y};
    const DragSeen seen = dragAndLook(from, first, second, "key-drag-in-progress");
    expectFollowedWithoutTrail(seen, first, second);
    closeAndComparePictures();
}

// The drum key's SOUND cell opens the sound menu where the user clicked.
TEST_P(KeyboardTablePointerX11, ADrumKeysSoundCellMenuOpensAtTheClick) {
    if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(openInWindow("keyboard pop-up host", "parlune-cell-menu"));
    ASSERT_TRUE(xtest::popupWindows(display).empty()) << "a pop-up is already on the display";
    command(kGUIDrumKit, 1.0f);
    DrumKitTable* keys = Access::drumKitTableRef(*editor);
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shownRow(keys, 4) != nullptr; }));
    CControl* cell = nullptr;
    const std::function<void(CView*)> find = [&](CView* view) {
        if (auto* control = dynamic_cast<CControl*>(view);
            control && control->getTag() == kDrumKey1PatchName + 4)
            cell = control;
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (int i = 0; i < container->getNbViews() && !cell; ++i) find(container->getView(i));
    };
    find(shownRow(keys, 4));
    ASSERT_NE(cell, nullptr) << "the fifth key's row shows no SOUND cell";
    const Point at = screenPointOf(*cell, 0.5f);

    xtest::ScreenRect menu;
    const std::string shot = picturePrefix + "-" + GetParam().name + "-drum-key-menu.png";
    std::atomic<bool> finished{false};
    std::thread driver([&] {
        Display* own = XOpenDisplay(nullptr);
        if (own) {
            std::vector<unsigned long> popups;
            xtest::waitUntil([&] {
                popups = xtest::popupWindows(own);
                return !popups.empty();
            });
            if (!popups.empty()) {
                menu = xtest::screenRectOf(own, popups.front());
                xtest::writeScreenPng(own, area, shot);
            }
            xtest::dismissPopups(own);
            XCloseDisplay(own);
        }
        finished = true;
    });
    EXPECT_TRUE(
        xtest::xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"}));
    pumpUntil([&] { return finished.load(); });
    driver.join();
    written.push_back(shot);
    ASSERT_GT(menu.width, 0) << "no pop-up opened";
    EXPECT_NEAR(menu.x, at.x, 3) << "clicked at " << at.x << "," << at.y;
    EXPECT_NEAR(menu.y, at.y, 3) << "clicked at " << at.x << "," << at.y;
    closeAndComparePictures();
}

INSTANTIATE_TEST_SUITE_P(DrawingPaths, KeyboardTablePointerX11, drawingPaths(), drawingPathName);

}  // namespace
}  // namespace pagestest
