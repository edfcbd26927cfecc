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
#include "platform/Window.h"
#include "support/TestEnvironment.h"
#include "support/XTestSupport.h"

#include <gtest/gtest.h>

// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <cstdio>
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
