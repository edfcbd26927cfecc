// A text edit in a frame embedded in a host window on the real X server (the test run's Xvfb),
// typed into with xdotool. The test moves the pointer and takes the keyboard, so ctest runs it
// under the display lock.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "editor/PngWriter.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CTextEdit.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"

extern char** environ;

namespace {

constexpr auto kDeadline = std::chrono::seconds(20);

bool runXdotool(const std::vector<std::string>& args) {
    std::vector<std::string> copies = args;
    std::string program = "xdotool";
    std::vector<char*> argv{program.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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
    std::unique_ptr<platform::WindowConnection> host = platform::openX11Connection();
    if (!host) {
        const char* name = std::getenv("DISPLAY");
        GTEST_SKIP() << "no X display answers (DISPLAY=" << (name ? name : "unset") << ")";
    }
    platform::setConnectionFactory(nullptr);
    constexpr int kHostX = 120;
    constexpr int kHostY = 140;
    platform::WindowOptions options;
    options.rect = {kHostX, kHostY, 320, 80};
    options.title = "text edit host";
    std::unique_ptr<platform::Window> hostWindow = host->createWindow(options);
    ASSERT_NE(hostWindow, nullptr);
    bool hostExposed = false;
    hostWindow->onEvent = [&](const platform::WindowEvent& e) {
        if (e.type == platform::WindowEventType::Expose) hostExposed = true;
    };
    hostWindow->show();
    host->flush();

    platform::EventLoop loop;
    platform::WindowParent parent;
    parent.window = hostWindow->id();
    parent.loop = &loop;
    Recorder recorder;
    CFrame frame(CRect(0, 0, 300, 60), &parent, nullptr);
    ASSERT_TRUE(frame.isOpen());
    auto* edit = new CTextEdit(CRect(20, 15, 220, 45), &recorder, 5, "Init");
    frame.addView(edit);

    // Runs the GUI thread's loop (and the host's connection) until done holds.
    const auto pumpUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop.runOnce(20);
            host->dispatch();
        }
        return true;
    };
    ASSERT_TRUE(pumpUntil([&] { return hostExposed; }));

    // Click into the edit until its field opens (the first click may come before the frame's
    // window is mapped); then the window must hold the keyboard focus.
    const std::string x = std::to_string(kHostX + 60);
    const std::string y = std::to_string(kHostY + 30);
    const auto clickEnd = std::chrono::steady_clock::now() + kDeadline;
    while (!edit->isEntryFieldOpen() && std::chrono::steady_clock::now() < clickEnd) {
        ASSERT_TRUE(runXdotool({"mousemove", "--sync", x, y, "click", "1"}));
        const auto roundEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (!edit->isEntryFieldOpen() && std::chrono::steady_clock::now() < roundEnd)
            loop.runOnce(20);
    }
    ASSERT_TRUE(edit->isEntryFieldOpen());
    EXPECT_TRUE(pumpUntil([&] { return frame.getActiveFocusView() == edit; }));

    ASSERT_TRUE(runXdotool({"type", "--delay", "20", "Warm Pad"}));
    EXPECT_TRUE(pumpUntil([&] {
        EntryField::State state;
        return edit->getEntryFieldState(state) && state.text == "Warm Pad";
    }));
    ASSERT_TRUE(runXdotool({"key", "Return"}));
    EXPECT_TRUE(pumpUntil([&] { return !recorder.changes.empty(); }));

    EXPECT_FALSE(edit->isEntryFieldOpen());
    EXPECT_STREQ(edit->getText(), "Warm Pad");
    EXPECT_EQ(recorder.changes, std::vector<std::string>{"Warm Pad"});
    EXPECT_EQ(recorder.begins, 1);
    EXPECT_EQ(recorder.ends, 1);

    if (HasFailure()) {
        CDIB picture(300, 60, false);
        CDrawContext context(&picture);
        frame.drawInto(&context);
        writePng(picture, "X11TextEdit_failure.png");
    }
}

}  // namespace
