// A text edit in a frame embedded in a host window on the real X server (the test run's Xvfb),
// typed into with xdotool. The test moves the pointer and takes the keyboard, so ctest runs it
// under the display lock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/gui/CFrame.h"
#include "kit/gui/CTextEdit.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"

namespace {

using xtest::xdotool;

struct Recorder : CControlListener {
    std::vector<std::string> changes;
    int begins = 0;
    int ends = 0;
    void valueChanged(CControl* control) override {
        changes.push_back(static_cast<CTextEdit*>(control)->getText());
    }
    void controlBeginEdit(CControl*) override { ++begins; }
    void controlEndEdit(CControl*) override { ++ends; }
};

TEST(TextEditX11, ClickTypeAndReturnCommitTheTextInAFrameInsideAHostWindow) {
    if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    platform::setConnectionFactory(nullptr);
    constexpr int kHostX = 120;
    constexpr int kHostY = 140;
    xtest::HostWindow opened = xtest::openHostWindow({kHostX, kHostY, 320, 80}, "text edit host");
    auto& host = opened.connection;
    auto& hostWindow = opened.window;
    ASSERT_NE(hostWindow, nullptr);
    // The expose arrives at the first dispatch below.
    bool hostExposed = false;
    hostWindow->onEvent = [&](const platform::WindowEvent& e) {
        if (e.type == platform::WindowEventType::Expose) hostExposed = true;
    };

    platform::EventLoop loop;
    platform::WindowParent parent;
    parent.window = hostWindow->id();
    parent.loop = &loop;
    Recorder recorder;
    CFrame frame(CRect(0, 0, 300, 60), &parent, nullptr);
    xtest::FailurePicture picture(hostWindow->id());  // goes before the frame and its window
    ASSERT_TRUE(frame.isOpen());
    auto* edit = new CTextEdit(CRect(20, 15, 220, 45), &recorder, 5, "Init");
    frame.addView(edit);

    // Runs the GUI thread's loop (and the host's connection) until done holds.
    const auto pumpUntil = [&](const std::function<bool()>& done) {
        return xtest::waitUntil(done, [&] {
            loop.runOnce(20);
            host->dispatch();
        });
    };
    ASSERT_TRUE(pumpUntil([&] { return hostExposed; }));

    // Click into the edit until its field opens (the first click may come before the frame's
    // window is mapped); then the window must hold the keyboard focus.
    const std::string x = std::to_string(kHostX + 60);
    const std::string y = std::to_string(kHostY + 30);
    bool clicked = true;
    xtest::waitUntil([&] { return edit->isEntryFieldOpen() || !clicked; },
                     [&] {
                         // No --sync: it waits some 15 s when the pointer is there already.
                         clicked = xdotool({"mousemove", x, y, "click", "1"});
                         xtest::waitUntil([&] { return edit->isEntryFieldOpen(); },
                                          [&] { loop.runOnce(20); },
                                          std::chrono::milliseconds(500));
                     });
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(edit->isEntryFieldOpen());
    EXPECT_TRUE(pumpUntil([&] { return frame.getActiveFocusView() == edit; }));

    ASSERT_TRUE(xdotool({"type", "--delay", "20", "Warm Pad"}));
    EXPECT_TRUE(pumpUntil([&] {
        EntryField::State state;
        return edit->getEntryFieldState(state) && state.text == "Warm Pad";
    }));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(pumpUntil([&] { return !recorder.changes.empty(); }));

    EXPECT_FALSE(edit->isEntryFieldOpen());
    EXPECT_STREQ(edit->getText(), "Warm Pad");
    EXPECT_EQ(recorder.changes, std::vector<std::string>{"Warm Pad"});
    EXPECT_EQ(recorder.begins, 1);
    EXPECT_EQ(recorder.ends, 1);
}

}  // namespace
