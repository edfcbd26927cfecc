// Pop-up menus of the rack editor behind a VST 3 view in a host window that sits away from the
// screen's corner: xdotool clicks a table cell's menu as a user would, and a second thread looks
// at the pop-up window from outside the process while this thread runs the pop-up's loop.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "ViewFakes.h"
#include "editor/CDIB.h"
#include "editor/OGLFrame.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "platform/Window.h"
#include "rack/RackParamIds.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"
#include "tables/TobraceTable.h"
#include "vst3/VST3WrapEditorView.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pagestest {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tobrace::PlugEdTestAccess;

// The first view under container (depth first) that is a control with this tag.
CControl* controlUnder(CViewContainer* container, std::int32_t tag) {
    if (!container) return nullptr;
    for (int i = 0; i < container->getNbViews(); ++i) {
        CView* view = container->getView(i);
        if (auto* control = dynamic_cast<CControl*>(view); control && control->getTag() == tag)
            return control;
        if (CControl* found = controlUnder(dynamic_cast<CViewContainer*>(view), tag)) return found;
    }
    return nullptr;
}

// The pop-up windows other than `not`, once there are `count` of them and one of them is not at
// `avoid` (pass an empty rect to take any); empty when that never happens.
xtest::ScreenRect waitForOtherPopup(Display* own, std::size_t count, ::Window except,
                                    const xtest::ScreenRect& avoid) {
    xtest::ScreenRect found;
    xtest::waitUntil([&] {
        const std::vector<unsigned long> popups = xtest::popupWindows(own);
        if (popups.size() != count) return false;
        for (unsigned long w : popups) {
            if (w == except) continue;
            const xtest::ScreenRect r = xtest::screenRectOf(own, w);
            if (r.width > 0 && (r.x != avoid.x || r.y != avoid.y || r.width != avoid.width ||
                                r.height != avoid.height)) {
                found = r;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool inside(const xtest::ScreenRect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

class RackEditorPopupX11 : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        platform::setConnectionFactory(nullptr);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(xtest::popupWindows(display).empty()) << "a pop-up is already on the display";
        // Well away from the screen's corner, so that a point left in the editor's own
        // coordinates lands far from where it belongs.
        opened = xtest::openHostWindow({260, 180, 1184, 940}, "vst3 pop-up host");
        ASSERT_NE(opened.window, nullptr);
        failure.watch(opened.window->id());
        effect = new viewtest::RecordingEffect;
        loop = new viewtest::FakeRunLoop;
        plugFrame = new viewtest::FakePlugFrame(loop);
        view = new VST3WrapEditorView(effect, editor, "Test Host");
        view->setFrame(plugFrame);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(opened.window->id()),
                                 kPlatformTypeX11EmbedWindowID),
                  kResultOk);
        ASSERT_NE(editor->getFrame(), nullptr);
        ASSERT_TRUE(pumpUntil([&] {
            return !PlugEdTestAccess::layoutDirty(*editor) &&
                   PlugEdTestAccess::appliedUiMode(*editor) == 0 &&
                   xtest::bandPainted(display, opened.window->id(), 400, 32);
        })) << "the view never drew the editor";
    }
    void TearDown() override {
        if (display) failure.writeIfFailed();
        if (view) {
            view->removed();
            view->setFrame(nullptr);
            view->release();
        }
        if (plugFrame) plugFrame->release();
        if (loop) loop->release();
        if (effect) effect->release();
        opened = {};
        if (display) XCloseDisplay(display);
        RackEditorTest::TearDown();
    }

    // The host's UI thread: its loop's descriptors and timers, its own connection.
    bool pumpUntil(const std::function<bool()>& done) {
        return xtest::waitUntil(done, [&] {
            loop->fireReadable(20);
            loop->fireTimers(false);
            opened.connection->dispatch();
            idleCycle();
        });
    }

    // The middle of a view on the screen: its frame rect through the frame's scale to the
    // editor window, then the window's place on the screen (asked of the server).
    xtest::ScreenRect screenRectOfView(CView* v) {
        CRect r = v->getViewSize();
        CPoint topLeft(r.left, r.top);
        CPoint bottomRight(r.right, r.bottom);
        v->getParentView()->localToFrame(topLeft);
        v->getParentView()->localToFrame(bottomRight);
        CFrame* frame = editor->getFrame();
        scaleFramePointToWindow(frame, topLeft);
        scaleFramePointToWindow(frame, bottomRight);
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, frame->getSystemWindow(), DefaultRootWindow(display), 0, 0,
                              &x, &y, &child);
        return {x + int(std::lround(topLeft.x)), y + int(std::lround(topLeft.y)),
                int(std::lround(bottomRight.x - topLeft.x)),
                int(std::lround(bottomRight.y - topLeft.y))};
    }

    // Clicks the screen point, then (on another thread with a connection of its own, while this
    // thread runs the pop-up's loop) waits for the pop-up, hands its window to look, and closes
    // it with Escape. False when no pop-up appeared.
    bool clickAndLook(int x, int y, const std::function<void(Display*, ::Window)>& look) {
        std::atomic<bool> seen{false};
        std::atomic<bool> finished{false};
        std::thread driver([&] {
            Display* own = XOpenDisplay(nullptr);
            if (!own) {
                finished = true;
                return;
            }
            std::vector<unsigned long> popups;
            xtest::waitUntil([&] {
                popups = xtest::popupWindows(own);
                return !popups.empty();
            });
            if (!popups.empty()) {
                seen = true;
                look(own, popups.front());
            }
            xtest::dismissPopups(own);
            XCloseDisplay(own);
            finished = true;
        });
        const bool clicked =
            xtest::xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        pumpUntil([&] { return finished.load(); });
        driver.join();
        EXPECT_TRUE(clicked) << "xdotool could not click";
        return seen.load();
    }

    Display* display = nullptr;
    xtest::HostWindow opened;
    xtest::FailurePicture failure;
    viewtest::RecordingEffect* effect = nullptr;
    viewtest::FakeRunLoop* loop = nullptr;
    viewtest::FakePlugFrame* plugFrame = nullptr;
    VST3WrapEditorView* view = nullptr;
};

TEST_F(RackEditorPopupX11, TheTableSoundCellMenuOpensAtTheClick) {
    auto* table = PlugEdTestAccess::partTable(*editor);
    ASSERT_NE(table, nullptr);
    CControl* cell = controlUnder(table, tobrace::kPart1PatchName);
    ASSERT_NE(cell, nullptr) << "the part table shows no SOUND cell of part 1";
    const xtest::ScreenRect at = screenRectOfView(cell);
    const int clickX = at.x + at.width / 2;
    const int clickY = at.y + at.height / 2;

    xtest::ScreenRect menu;
    std::filesystem::create_directories(QV_SCREENSHOT_DIR);
    const std::string shot = std::string(QV_SCREENSHOT_DIR) + "/tobrace-vst3-cell-menu.png";
    ASSERT_TRUE(clickAndLook(clickX, clickY, [&](Display* own, ::Window popup) {
        menu = xtest::screenRectOf(own, popup);
        xtest::writeScreenPng(own, xtest::screenRectOf(own, opened.window->id()), shot);
    })) << "no pop-up opened";
    // The menu's corner is where the user clicked.
    EXPECT_NEAR(menu.x, clickX, 3) << "clicked at " << clickX << "," << clickY;
    EXPECT_NEAR(menu.y, clickY, 3) << "clicked at " << clickX << "," << clickY;
}

// Moving from one submenu to the next: what the first covered of the editor, and the second does
// not, shows the editor again while the menu is still open.
TEST_F(RackEditorPopupX11, AClosedSubmenuLeavesNoPixelsBehind) {
    auto* table = PlugEdTestAccess::partTable(*editor);
    ASSERT_NE(table, nullptr);
    CControl* cell = controlUnder(table, tobrace::kPart1PatchName);
    ASSERT_NE(cell, nullptr);
    const xtest::ScreenRect at = screenRectOfView(cell);
    const xtest::ScreenRect editorArea = xtest::screenRectOf(display, opened.window->id());
    const std::unique_ptr<CDIB> before = xtest::screenPicture(display, editorArea);
    ASSERT_NE(before, nullptr);

    xtest::ScreenRect first, second;
    bool shownAgain = false;
    int stale = -1;
    const std::string shot = std::string(QV_SCREENSHOT_DIR) + "/tobrace-vst3-submenu-move.png";
    std::filesystem::create_directories(QV_SCREENSHOT_DIR);
    ASSERT_TRUE(clickAndLook(
        at.x + at.width / 2, at.y + at.height / 2,
        [&](Display* own, ::Window popup) {
            const xtest::ScreenRect top = xtest::screenRectOf(own, popup);
            // Entries are 20 pixels high below a 1-pixel border; entries 1 and 2 are factory banks.
            const auto hover = [&](int entry) {
                xtest::xdotool({"mousemove", "--sync", std::to_string(top.x + 30),
                                std::to_string(top.y + 1 + 20 * entry + 10)});
            };
            hover(1);
            first = waitForOtherPopup(own, 2, popup, {});
            if (first.width == 0) return;
            hover(2);
            second = waitForOtherPopup(own, 2, popup, first);
            if (second.width == 0) return;
            // The first submenu's pixels the second and the parent do not cover: the editor's own
            // pixels again (they were before the click), soon.
            const auto countStale = [&] {
                const std::unique_ptr<CDIB> now = xtest::screenPicture(own, editorArea);
                if (!now) return -1;
                int differing = 0;
                for (int y = first.y; y < first.y + first.height; ++y)
                    for (int x = first.x; x < first.x + first.width; ++x) {
                        if (inside(second, x, y) || inside(top, x, y) || !inside(editorArea, x, y))
                            continue;
                        const int px = x - editorArea.x, py = y - editorArea.y;
                        if (now->getPixel(px, py) != before->getPixel(px, py)) ++differing;
                    }
                return differing;
            };
            shownAgain = xtest::waitUntil([&] {
                stale = countStale();
                return stale == 0;
            });
            xtest::writeScreenPng(own, editorArea, shot);
        }))
        << "no pop-up opened";
    ASSERT_GT(first.width, 0) << "no first submenu opened";
    ASSERT_GT(second.width, 0) << "no second submenu opened";
    EXPECT_TRUE(shownAgain) << stale << " pixels of the first submenu (" << first.x << ","
                            << first.y << " " << first.width << "x" << first.height
                            << ") stayed; the second is at " << second.x << "," << second.y << " "
                            << second.width << "x" << second.height;
}

}  // namespace
}  // namespace pagestest
