// The warning box and the kit's own file dialog on a real X server (the test run's Xvfb), driven
// with xdotool by a "user" thread while the test's thread runs the modal dialog. The tests take
// the display's keyboard, so ctest runs them one at a time (resource lock xdisplay). A test that
// fails writes a PNG of the screen around its frame into the working folder, and one of the
// dialog's when the dialog did not go.

#include "kit/gui/CFileSelector.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/KitMessageBox.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/TestEnvironment.h"
#include "support/XTestSupport.h"

#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The user at the display, on a thread and an X connection of its own.
class User {
public:
    User() : display_(XOpenDisplay(nullptr)) {}
    ~User() {
        if (display_) XCloseDisplay(display_);
    }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // The viewable top-level window with this title, or 0.
    unsigned long find(const std::string& title) { return xtest::findTopLevel(display_, title); }

    // Waits until the window titled so is shown (its id) or gone (1, when shown is false); 0
    // when that did not happen by the deadline.
    unsigned long waitFor(const std::string& title, bool shown = true) {
        unsigned long id = 0;
        const bool happened = xtest::waitUntil(
            [&] {
                id = find(title);
                return (id != 0) == shown;
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
        if (!happened) return 0;
        return shown ? id : 1;
    }

    // What a window manager sends when the user clicks the close button: ends a dialog that
    // did not end as it should, so the test reports instead of hanging.
    void askToClose(unsigned long id) {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = id;
        close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        XSendEvent(display_, id, False, NoEventMask, &close);
        XFlush(display_);
    }

    // Finds the dialog, acts, and checks that the dialog goes; on failure takes a picture and
    // closes the dialog. Fills `failure` with what went wrong.
    void run(const std::string& title, const std::vector<std::vector<std::string>>& actions) {
        const unsigned long id = waitFor(title);
        if (id == 0) {
            failure = "no window titled \"" + title + "\" appeared";
            return;
        }
        for (const auto& action : actions) {
            if (!xtest::xdotool(action)) failure = "xdotool " + action.front() + " failed";
        }
        if (waitFor(title, false) == 0) {
            if (failure.empty()) failure = "the window did not go";
            xtest::FailurePicture(id, "dialog").write();
            askToClose(id);
        }
    }

    bool ok() const { return display_ != nullptr; }
    std::string failure;

private:
    Display* display_;
};

class DialogsX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        platform::setConnectionFactory({});
        platform::setMessageBoxHost(nullptr);
        frame = std::make_unique<CFrame>(CRect(0, 0, 320, 200), &parent, nullptr);
        ASSERT_TRUE(frame->isOpen());
        frame->idle();
        picture.watch(frame->getSystemWindow());
    }
    void TearDown() override {
        picture.writeIfFailed();
        frame.reset();
        platform::setFileChooserHost(nullptr);
        platform::setMessageBoxHost(nullptr);
    }

    platform::WindowParent parent;
    std::unique_ptr<CFrame> frame;
    xtest::FailurePicture picture;
};

TEST_F(DialogsX11, TheWarningBoxAppearsAndReturnClosesIt) {
    ASSERT_EQ(&platform::messageBoxHost(), &KitMessageBox::instance());
    User user;
    ASSERT_TRUE(user.ok());
    std::thread acting([&] { user.run("Tobrace X box", {{"key", "Return"}}); });
    platform::messageBoxHost().showWarning("Tobrace X box",
                                           "Error: the bank could not be read. Check the cable "
                                           "and press Return.");
    acting.join();
    EXPECT_EQ(user.failure, "");
    EXPECT_EQ(user.find("Tobrace X box"), 0u);
}

// A host's loop as a plug-in's frame sees it (not the program's own EventLoop): the frame
// watches its connection on it, and the test's thread runs its rounds, as a host's GUI thread
// would between its own work.
class HostLikeLoop final : public platform::RunLoop {
public:
    TimerId addTimer(std::uint32_t, Callback) override { return 0; }
    void removeTimer(TimerId) override {}
    bool watchFd(platform::WaitHandle fd, Callback onReadable) override {
        fd_ = fd;
        onReadable_ = std::move(onReadable);
        return true;
    }
    void unwatchFd(platform::WaitHandle) override {
        fd_ = -1;
        onReadable_ = nullptr;
    }
    // Waits a little for the descriptor, then runs its callback (which also delivers what Xlib
    // has read already).
    void round() {
        if (fd_ >= 0) {
            pollfd p{int(fd_), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        if (onReadable_) onReadable_();
    }
    bool watching() const { return onReadable_ != nullptr; }

private:
    platform::WaitHandle fd_ = -1;
    Callback onReadable_;
};

class HostLoopDialogsX11 : public DialogsX11 {
protected:
    void SetUp() override {
        DialogsX11::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        frame->setRunLoop(&loop);
        ASSERT_TRUE(loop.watching());
    }
    // Runs the loop's rounds until `done` (a generous deadline).
    bool runLoopUntil(const std::function<bool()>& done) {
        return xtest::waitUntil(
            done, [this] { loop.round(); }, std::chrono::seconds(60));
    }

    HostLikeLoop loop;  // outlives the frame (TearDown closes it)
};

TEST_F(HostLoopDialogsX11, TheWarningBoxStaysUpWhileTheThreadGoesOnAndTheNextFollowsItsAnswer) {
    ASSERT_EQ(&platform::messageBoxHost(), &KitMessageBox::instance());
    User user;
    ASSERT_TRUE(user.ok());
    std::vector<std::string> answered;
    // Both calls return at once: the first box is up, the second waits for its answer.
    platform::messageBoxHost().showWarningThen("Tobrace first box", "Error: the first of two.",
                                               [&] { answered.push_back("first"); });
    EXPECT_TRUE(KitMessageBox::modelessBoxUp());
    platform::messageBoxHost().showWarningThen("Tobrace second box", "Error: the second of two.",
                                               [&] { answered.push_back("second"); });
    EXPECT_TRUE(answered.empty());

    std::atomic<bool> userDone{false};
    std::string secondTooEarly;
    std::thread acting([&] {
        const unsigned long first = user.waitFor("Tobrace first box");
        if (first != 0 && user.find("Tobrace second box") != 0)
            secondTooEarly = "the second box showed with the first";
        user.run("Tobrace first box", {{"key", "Return"}});
        if (user.failure.empty()) user.run("Tobrace second box", {{"key", "Return"}});
        userDone = true;
    });
    // The frame's own window keeps working meanwhile: the loop's rounds deliver and draw.
    const bool finished = runLoopUntil([&] { return userDone.load() && answered.size() == 2; });
    acting.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(user.failure, "");
    EXPECT_EQ(secondTooEarly, "");
    EXPECT_EQ(answered, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(KitMessageBox::modelessBoxUp());
}

TEST_F(HostLoopDialogsX11, TheWarningBoxGoesWithItsFrame) {
    User user;
    ASSERT_TRUE(user.ok());
    int answered = 0;
    platform::messageBoxHost().showWarningThen("Tobrace orphan box", "Error: the editor closes.",
                                               [&] { ++answered; });
    platform::messageBoxHost().showWarningThen("Tobrace later box", "Error: after it.",
                                               [&] { ++answered; });
    ASSERT_TRUE(runLoopUntil([&] { return user.find("Tobrace orphan box") != 0; }));
    // The editor closes with the box up: both boxes count as closed (their texts go to standard
    // error), and the box's window goes with the frame's.
    frame.reset();
    EXPECT_EQ(answered, 2);
    EXPECT_FALSE(KitMessageBox::modelessBoxUp());
    EXPECT_EQ(user.waitFor("Tobrace orphan box", false), 1u);
    EXPECT_EQ(user.find("Tobrace later box"), 0u);
}

TEST_F(DialogsX11, TheKitsOwnChooserTakesATypedName) {
    testsupport::TempDir dir;
    // Whatever is installed, the kit's own dialog is what this test drives.
    platform::ScriptedFileChooser noProgram;
    noProgram.answerNoChooserProgram();
    platform::setFileChooserHost(&noProgram);

    std::vector<VstFileType> types(1);
    std::snprintf(types[0].name, sizeof types[0].name, "MIDI SysEx");
    std::snprintf(types[0].dosType, sizeof types[0].dosType, "syx");
    std::string initial = dir.path() + "/";
    char answer[512] = "unchanged";
    VstFileSelect record{};
    record.command = kVstFileSave;
    record.nbFileTypes = 1;
    record.fileTypes = types.data();
    std::snprintf(record.title, sizeof record.title, "Save X patch");
    record.initialPath = initial.data();
    record.returnPath = answer;
    record.sizeReturnPath = sizeof answer;

    User user;
    ASSERT_TRUE(user.ok());
    std::thread acting([&] {
        user.run("Save X patch", {{"type", "--delay", "20", "warm.syx"}, {"key", "Return"}});
    });
    const std::int32_t result = CFileSelector(frame.get()).run(&record);
    acting.join();
    EXPECT_EQ(user.failure, "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::string(answer), dir.file("warm.syx"));
}

}  // namespace
