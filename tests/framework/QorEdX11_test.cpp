// The framework editor in a real window on the X server (the test run's Xvfb), driven with
// xdotool as a user would: a click on an on/off button of a device parameter reaches the plug-in
// object and comes back through the value cache, and dragging the resize grip grows the window
// and asks the host for the new size. Runs under the display lock.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "TestProduct.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COnOffButton.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"

namespace {

using namespace qoredtest;
using xtest::xdotool;

// The window's top-left corner on the screen.
constexpr int kHostX = 40;
constexpr int kHostY = 40;

// A resize grip as a layout has one: while pressed, every move reports to the listener, which
// reads the pointer from the frame.
class DragGrip : public CControl {
public:
    DragGrip(const CRect& size, CControlListener* listener, std::int32_t tag)
        : CControl(size, listener, tag, nullptr) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(CColor(200, 200, 200, 255));
        context->fillRect(size);
        setDirty(false);
    }
    CMouseEventResult onMouseDown(CPoint&, const std::int32_t& buttons) override {
        if (!(buttons & kLButton)) return kMouseEventNotHandled;
        pressed = true;
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint&, const std::int32_t&) override {
        if (pressed && listener) listener->valueChanged(this);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, const std::int32_t&) override {
        if (pressed && listener) listener->valueChanged(this);
        pressed = false;
        return kMouseEventHandled;
    }

private:
    bool pressed = false;
};

TEST(QorEdX11, ClickAndGripDragOnARealWindow) {
    if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    platform::setConnectionFactory(nullptr);
    xtest::HostWindow opened =
        xtest::openHostWindow({kHostX, kHostY, 1184, 828}, "framework editor host");
    auto& host = opened.connection;
    auto& hostWindow = opened.window;
    ASSERT_NE(hostWindow, nullptr);
    const platform::WindowRect screen = host->monitorAt(kHostX, kHostY);
    // The grip can only grow the window on a monitor with room for a larger one.
    if (screen.width < 1284 + kHostX || screen.height < 928)
        GTEST_SKIP() << "monitor too small to grow the window: " << screen.width << "x"
                     << screen.height;

    TestProduct product;
    platform::EventLoop loop;
    platform::WindowParent parent;
    parent.window = hostWindow->id();
    parent.loop = &loop;
    xtest::FailurePicture picture(hostWindow->id());

    COnOffButton* button = nullptr;
    product.editor->buildViews = [&](TestEditor& editor, CFrame& frame) {
        button = new COnOffButton(CRect(100, 100, 160, 130), &editor, kSwitch, nullptr);
        frame.addView(button);
        frame.addView(new DragGrip(CRect(1166, 810, 1184, 828), &editor, kGUIResize));
    };
    ASSERT_TRUE(product.editor->open(&parent));
    CFrame* frame = product.editor->getFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isOpen());

    // The GUI thread: the frame's connection, the host's, and the editor's idle cycle.
    const auto pumpUntil = [&](const std::function<bool()>& done) {
        return xtest::waitUntil(done, [&] {
            loop.runOnce(20);
            host->dispatch();
            product.idleCycle();
        });
    };
    // The first cycles lay the window out and show every value.
    ASSERT_TRUE(pumpUntil([&] { return !product.editor->layoutDirty.load(); }));
    ASSERT_EQ(product.plug->getParameter(kSwitch), 0.0f);

    // Click the button until the parameter follows (the first click may come before the
    // frame's window is mapped).
    const std::string bx = std::to_string(kHostX + 130);
    const std::string by = std::to_string(kHostY + 115);
    bool clicked = true;
    xtest::waitUntil([&] { return product.plug->getParameter(kSwitch) == 1.0f || !clicked; },
                     [&] {
                         clicked = xdotool({"mousemove", bx, by, "click", "1"});
                         pumpUntil([&] { return product.plug->getParameter(kSwitch) == 1.0f; });
                     });
    ASSERT_TRUE(clicked);
    ASSERT_EQ(product.plug->getParameter(kSwitch), 1.0f);
    // The change came back through the value cache and the button shows it.
    EXPECT_TRUE(pumpUntil([&] {
        const auto shown = product.editor->shown();
        return std::find(shown.begin(), shown.end(), std::make_pair(std::int32_t(kSwitch), 1.0f)) !=
               shown.end();
    }));
    EXPECT_EQ(button->getValue(), 1.0f);

    // Drag the grip 116 pixels to the right: the window follows the pointer's x.
    product.host.clear();
    const int fromX = kHostX + 1175;
    const int fromY = kHostY + 819;
    const int toX = kHostX + 1291;
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(fromX), std::to_string(fromY), "mousedown",
                         "1", "mousemove", std::to_string(toX - 40), std::to_string(fromY),
                         "mousemove", std::to_string(toX), std::to_string(fromY), "mouseup", "1"}));
    ASSERT_TRUE(pumpUntil([&] {
        ERect* r = nullptr;
        product.editor->getRect(&r);
        return r && r->right >= 1280;
    }));
    ERect* r = nullptr;
    product.editor->getRect(&r);
    // The zoom is the pointer's x over the designed width; both sides follow it.
    const float zoom = 1291.0f / 1184.0f;
    EXPECT_NEAR(r->right, 1291, 1);
    EXPECT_NEAR(r->bottom, int(zoom * 828.0f), 1);
    EXPECT_EQ(int(frame->getViewSize().right - frame->getViewSize().left), r->right);
    const auto sizes = product.host.trace(audioMasterSizeWindow);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(),
              "sizeWindow " + std::to_string(r->right) + " " + std::to_string(r->bottom));

    picture.writeIfFailed();
    product.editor->close();
}

}  // namespace
