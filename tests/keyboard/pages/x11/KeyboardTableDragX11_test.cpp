// A sound dragged from the keyboard's flash table towards its RAM table with the real pointer
// (xdotool, from another thread: this thread runs the drag's loop meanwhile), in the editor drawn
// by the kit and through OpenGL: the drag image follows the pointer just above it, and where it
// was shows the editor again while the drag goes on.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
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

using KeyboardTableDragX11 = EditorInX11<KeyboardEditorTest>;

TEST_P(KeyboardTableDragX11, TheDragImageFollowsThePointerAndLeavesNoTrail) {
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

    CFrame* frame = editor->getFrame();
    const auto screenPointOf = [&](CView& view, float down) {
        const CRect& size = view.getViewSize();
        CPoint p(size.left + size.getWidth() / 2, size.top + size.getHeight() * down);
        view.localToFrame(p);
        scaleFramePointToWindow(frame, p);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame->getSystemWindow(), DefaultRootWindow(display),
                              int(p.x), int(p.y), &x, &y, &child);
        return Point{x, y};
    };
    const Point from = screenPointOf(*shownRow(flash, 1), 0.5f);
    const Point to = screenPointOf(*shownRow(ram, 6), 0.5f);
    const std::unique_ptr<CDIB> before = xtest::screenPicture(display, area);
    ASSERT_NE(before, nullptr);

    // What the driver saw: the image's place at two resting points, its picture at the first,
    // how the screen looked where it had been once it moved on.
    Point first{(from.x + to.x) / 2, (from.y + to.y) / 2 + 40};
    Point second{first.x + 60, first.y + 50};
    xtest::ScreenRect atFirst, atSecond;
    std::unique_ptr<CDIB> image;
    int stillImage = -1, likeBefore = -1, compared = 0;
    bool began = false;
    const std::string shot = picturePrefix + "-" + GetParam().name + "-drag-in-progress.png";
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
        if (own && move(from) && xtest::xdotool({"mousedown", "1"}) && move({from.x, from.y + 8})) {
            began = xtest::waitUntil([] {
                int x = 0, y = 0;
                std::int32_t buttons = 0;
                return currentDragPointer(x, y, buttons);
            });
            if (began && move(first) && dragAt(first)) {
                atFirst = imageWindow({});
                if (atFirst.width > 0) image = xtest::screenPicture(own, atFirst);
                if (image && move(second) && dragAt(second)) {
                    atSecond = imageWindow(atFirst);
                    // Where the image was and is no more: the editor again, soon.
                    xtest::waitUntil([&] {
                        const std::unique_ptr<CDIB> now = xtest::screenPicture(own, area);
                        if (!now) return false;
                        stillImage = likeBefore = compared = 0;
                        for (int y = atFirst.y; y < atFirst.y + atFirst.height; ++y)
                            for (int x = atFirst.x; x < atFirst.x + atFirst.width; ++x) {
                                if (x >= atSecond.x && y >= atSecond.y &&
                                    x < atSecond.x + atSecond.width &&
                                    y < atSecond.y + atSecond.height)
                                    continue;
                                const std::uint32_t shown = now->getPixel(x - area.x, y - area.y);
                                ++compared;
                                if (shown == image->getPixel(x - atFirst.x, y - atFirst.y))
                                    ++stillImage;
                                if (shown == before->getPixel(x - area.x, y - area.y)) ++likeBefore;
                            }
                        return compared > 0 && likeBefore * 10 >= compared * 9;
                    });
                    xtest::writeScreenPng(own, area, shot);
                }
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

    ASSERT_TRUE(began) << "the press and move did not start a drag";
    ASSERT_GT(atFirst.width, 0) << "no drag image showed";
    ASSERT_GT(atSecond.width, 0) << "the drag image did not follow the pointer";
    // The image's lower left corner is at the pointer, wherever the pointer goes.
    for (const auto& [rect, pointer] : {std::pair{atFirst, first}, std::pair{atSecond, second}}) {
        EXPECT_NEAR(rect.x, pointer.x, 2) << "pointer at " << pointer.x << "," << pointer.y;
        EXPECT_NEAR(rect.y + rect.height, pointer.y, 2)
            << "pointer at " << pointer.x << "," << pointer.y;
    }
    EXPECT_GT(compared, 0);
    EXPECT_GE(likeBefore * 10, compared * 9)
        << stillImage << " of " << compared << " pixels where the image was still show it";
    closeAndComparePictures();
}

INSTANTIATE_TEST_SUITE_P(DrawingPaths, KeyboardTableDragX11, drawingPaths(), drawingPathName);

}  // namespace
}  // namespace pagestest
