// The rack editor's Perf Edit Kit table taking a drag of its own keys with the real pointer
// (xdotool, from another thread: this thread runs the drag's loop meanwhile), in the editor drawn
// by the kit and through OpenGL. D2 pressed and released over B2, at B2's middle and just above
// and below it: the mark the window shows while the button is held is the edge the pointer's
// half of the row gives, and the drop puts D2 where the mark was.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EditorInX11.h"
#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "editor/CDIB.h"
#include "kit/gui/FrameDrag.h"
#include "rack/RackParamIds.h"
#include "support/XTestSupport.h"
#include "tables/DrumKitTable.h"
#include "tables/nTableRow.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;

constexpr std::int32_t kKeys = 64;
constexpr std::int32_t kD2 = 3;
constexpr std::int32_t kB2 = 12;

struct Point {
    int x = 0;
    int y = 0;
};

// What a drag with the real pointer showed and did.
struct KitDragSeen {
    bool began = false;
    std::vector<std::int32_t> marks;  // rows showing a drop mark at B2, as row x 10 + mark
    std::unique_ptr<CDIB> picture;    // the window while the mark showed
    xtest::ScreenRect image;          // the drag image's window then
};

// The share of the pixels of screen line y, from x0 to x1 and outside the image, that show
// another colour in `during` than in `before` (pictures of `area`).
double changedShare(const CDIB& before, const CDIB& during, const xtest::ScreenRect& area,
                    const xtest::ScreenRect& image, int y, int x0, int x1) {
    int changed = 0, compared = 0;
    for (int x = x0; x < x1; ++x) {
        if (x >= image.x && x < image.x + image.width && y >= image.y && y < image.y + image.height)
            continue;
        ++compared;
        if (before.getPixel(x - area.x, y - area.y) != during.getPixel(x - area.x, y - area.y))
            ++changed;
    }
    return compared ? double(changed) / compared : 0.0;
}

class RackKitTablePointerX11 : public EditorInX11<RackEditorTest> {
protected:
    // The screen pixel `pixelsDown` below the top of the shown row `number`, `right` layout
    // units from the row's left edge; also the row's top and height in screen pixels.
    Point screenPointIn(std::int32_t number, float pixelsDown, float right, float* top = nullptr,
                        float* height = nullptr) {
        nTableRow* row = table->getPoolRowShowing(number);
        EXPECT_NE(row, nullptr) << "row " << number << " is not shown";
        if (!row) return {};
        CFrame* frame = editor->getFrame();
        const CRect& size = row->CView::getViewSize();
        CPoint corner(size.left, size.top);
        row->localToFrame(corner);
        scaleFramePointToWindow(frame, corner);
        CPoint far(size.right, size.bottom);
        row->localToFrame(far);
        scaleFramePointToWindow(frame, far);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, frame->getSystemWindow(), DefaultRootWindow(display), 0, 0,
                              &x, &y, &child);
        if (top) *top = float(y) + corner.y;
        if (height) *height = far.y - corner.y;
        return Point{x + int(std::lround(corner.x + right)),
                     y + int(std::floor(corner.y + pixelsDown))};
    }

    // Rows showing a drop mark, as row x 10 + mark; the table's lock keeps the drag's steps out.
    std::vector<std::int32_t> marks() {
        std::vector<std::int32_t> out;
        std::lock_guard<PlugBaseMutex> guard(*table);
        for (std::int32_t i = 0; i < table->getRowObjectCount(); ++i) {
            nTableRow* row = table->getRowObject(i);
            if (row && !row->isHidden() && row->getDropIndicator() != 0)
                out.push_back(row->getRowNumber() * 10 + row->getDropIndicator());
        }
        return out;
    }

    // Distinct values for every key, as read back.
    std::vector<std::vector<float>> fillKeys() {
        for (std::int32_t k = 0; k < kKeys; ++k)
            for (std::int32_t i = 0; i < 6; ++i)
                plug->setParameter(kDrumKey1Bank + 6 * k + i, float((k * 7 + i * 3) % 64) / 63.0f);
        return values();
    }
    std::vector<std::vector<float>> values() {
        std::vector<std::vector<float>> out(kKeys);
        for (std::int32_t k = 0; k < kKeys; ++k)
            for (std::int32_t i = 0; i < 6; ++i)
                out[std::size_t(k)].push_back(plug->getParameter(kDrumKey1Bank + 6 * k + i));
        return out;
    }

    // Presses the pointer at `from`, moves it past the drag threshold and, once the drag runs,
    // to `to`; there the driver thread waits for the mark, pictures the window, and releases.
    KitDragSeen pressMoveRelease(Point from, Point to, const std::string& what) {
        KitDragSeen seen;
        const std::string shot = picturePrefix + "-" + GetParam().name + "-" + what + ".png";
        std::atomic<bool> finished{false};
        std::thread driver([&] {
            Display* own = XOpenDisplay(nullptr);
            const auto move = [](Point p) {
                return xtest::xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y)});
            };
            if (own && move(from) && xtest::xdotool({"mousedown", "1"}) &&
                move({from.x, from.y + 8})) {
                seen.began = xtest::waitUntil([] {
                    int x = 0, y = 0;
                    std::int32_t buttons = 0;
                    return currentDragPointer(x, y, buttons);
                });
                if (seen.began && move(to)) {
                    // The step at `to` has reached the table once no mark is left on D2's row
                    // (where the drag began) and one is shown.
                    xtest::waitUntil([&] {
                        int x = 0, y = 0;
                        std::int32_t buttons = 0;
                        if (!currentDragPointer(x, y, buttons) || x != to.x || y != to.y)
                            return false;
                        seen.marks = marks();
                        if (seen.marks.empty()) return false;
                        for (std::int32_t m : seen.marks)
                            if (m / 10 == kD2) return false;
                        return true;
                    });
                    // The window once it stops changing: the mark drawn.
                    std::unique_ptr<CDIB> last;
                    xtest::waitUntil([&] {
                        std::unique_ptr<CDIB> now = xtest::screenPicture(own, area);
                        if (!now) return false;
                        const bool same = last && samePixels(*last, *now);
                        last = std::move(now);
                        return same;
                    });
                    seen.picture = std::move(last);
                    const std::vector<unsigned long> popups = xtest::popupWindows(own);
                    if (popups.size() == 1) seen.image = xtest::screenRectOf(own, popups.front());
                    xtest::writeScreenPng(own, area, shot);
                }
            }
            xtest::xdotool({"mouseup", "1"});
            if (own) XCloseDisplay(own);
            finished = true;
        });
        pumpUntil([&] { return finished.load(); });
        driver.join();
        written.push_back(shot);
        return seen;
    }

    static bool samePixels(const CDIB& a, const CDIB& b) {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixel(x, y) != b.getPixel(x, y)) return false;
        return true;
    }

    DrumKitTable* table = nullptr;
};

TEST_P(RackKitTablePointerX11, DroppingAKeyOnARowLandsWhereTheMarkShows) {
    if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(openInWindow("rack kit drag host", "tobrace-kit-drag"));
    command(kGUIPerfPage, 2.0f);  // the Perf Edit Kit page
    table = Access::drumKitTableRef(*editor);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(
        pumpUntil([&] { return table->getPoolRowShowing(kD2) && table->getPoolRowShowing(kB2); }));

    struct Case {
        const char* what;
        float offset;  // pixels from B2's middle
        std::int32_t mark;
        std::int32_t landsOn;
    };
    const Case cases[] = {
        {"middle", 0.0f, kB2 * 10 + 1, kB2 - 1},
        {"above-middle", -2.0f, kB2 * 10 + 1, kB2 - 1},
        {"below-middle", 2.0f, kB2 * 10 + 2, kB2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::vector<float>> original = fillKeys();
        ASSERT_NE(original[kD2], original[kB2]);
        ASSERT_NE(original[kD2], original[kB2 - 1]);
        table->selectRow(kD2);
        ASSERT_TRUE(settle());

        float top = 0.0f, height = 0.0f;
        const Point from = screenPointIn(kD2, 5.0f, 15.0f);
        screenPointIn(kB2, 0.0f, 0.0f, &top, &height);
        const Point to = screenPointIn(kB2, height * 0.5f + c.offset, 200.0f);
        std::printf("[ %s ] B2 from y %.2f, %.2f high; pointer %d,%d\n", c.what, top, height, to.x,
                    to.y);
        const std::unique_ptr<CDIB> before = xtest::screenPicture(display, area);
        ASSERT_NE(before, nullptr);
        const KitDragSeen seen = pressMoveRelease(from, to, std::string("kit-drop-") + c.what);
        ASSERT_TRUE(seen.began) << "the press and move did not start a drag";
        EXPECT_EQ(seen.marks, std::vector<std::int32_t>{c.mark});
        ASSERT_NE(seen.picture, nullptr);
        // The window shows the mark: a band across B2's top or bottom edge.
        const int edgeTop = int(std::lround(top));
        const int edgeBottom = int(std::lround(top + height));
        const int x0 = screenPointIn(kB2, 0.0f, 0.0f).x;
        const int x1 = x0 + int(table->getPoolRowShowing(kB2)->CView::getViewSize().getWidth());
        const auto band = [&](int edge) {
            return std::max(
                changedShare(*before, *seen.picture, area, seen.image, edge - 1, x0, x1),
                changedShare(*before, *seen.picture, area, seen.image, edge, x0, x1));
        };
        const double atTop = band(edgeTop), atBottom = band(edgeBottom);
        std::printf("[ %s ] changed along B2's top %.2f, bottom %.2f\n", c.what, atTop, atBottom);
        const bool topMarked = c.mark % 10 == 1;
        EXPECT_GT(topMarked ? atTop : atBottom, 0.9) << "no mark where the drop goes";
        EXPECT_LT(topMarked ? atBottom : atTop, 0.1) << "a mark where the drop does not go";
        ASSERT_TRUE(settle());
        const std::vector<std::vector<float>> now = values();
        EXPECT_EQ(now[std::size_t(c.landsOn)], original[kD2]);
        for (std::int32_t k = 0; k < kKeys; ++k)
            if (now[std::size_t(k)] == original[kD2])
                std::printf("[ %s ] D2's values are on row %d\n", c.what, k);
        EXPECT_TRUE(table->isRowSelected(c.landsOn));
    }
    closeAndComparePictures();
}

INSTANTIATE_TEST_SUITE_P(DrawingPaths, RackKitTablePointerX11, drawingPaths(), drawingPathName);

}  // namespace
}  // namespace pagestest
