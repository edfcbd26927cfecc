// The warning box and the kit's own file dialog on a real X server (the test run's Xvfb), driven
// with xdotool by a "user" thread while the test's thread runs the modal dialog. The tests take
// the display's keyboard, so ctest runs them one at a time (resource lock xdisplay). A test that
// fails writes a PNG of the dialog's window into the working folder.

#include "editor/CDIB.h"
#include "editor/PngWriter.h"
#include "kit/gui/CFileSelector.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/KitMessageBox.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
    unsigned long find(const std::string& title) {
        ::Window root = None;
        ::Window parent = None;
        ::Window* children = nullptr;
        unsigned count = 0;
        unsigned long found = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return 0;
        const Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display_, children[i], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display_, children[i], netWmName, 0, 256, False, utf8, &type,
                               &format, &items, &after, &data);
            if (data && std::string(reinterpret_cast<char*>(data), items) == title)
                found = children[i];
            if (data) XFree(data);
        }
        if (children) XFree(children);
        return found;
    }

    // Waits until the window titled so is shown (true) or gone (false given).
    unsigned long waitFor(const std::string& title, bool shown = true) {
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < end) {
            const unsigned long id = find(title);
            if ((id != 0) == shown) return shown ? id : 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    // Writes the window's picture as a PNG named after the running test.
    void snapshot(unsigned long id) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, id, &attributes)) return;
        XImage* image = XGetImage(display_, id, 0, 0, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap);
        if (!image) return;
        CDIB picture(attributes.width, attributes.height, false);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                picture.setPixel(x, y, 0xFF000000u | std::uint32_t(XGetPixel(image, x, y)));
        XDestroyImage(image);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        writePng(picture, std::string(info->test_suite_name()) + "." + info->name() + ".png");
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
            if (!runXdotool(action)) failure = "xdotool " + action.front() + " failed";
        }
        if (waitFor(title, false) == 0) {
            if (failure.empty()) failure = "the window did not go";
            snapshot(id);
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
        Display* probe = XOpenDisplay(nullptr);
        if (probe == nullptr) {
            const char* name = std::getenv("DISPLAY");
            GTEST_SKIP() << "no X display answers (DISPLAY=" << (name ? name : "unset") << ")";
        }
        XCloseDisplay(probe);
        platform::setConnectionFactory({});
        platform::setMessageBoxHost(nullptr);
        frame = std::make_unique<CFrame>(CRect(0, 0, 320, 200), &parent, nullptr);
        ASSERT_TRUE(frame->isOpen());
        frame->idle();
    }
    void TearDown() override {
        frame.reset();
        platform::setFileChooserHost(nullptr);
        platform::setMessageBoxHost(nullptr);
    }

    platform::WindowParent parent;
    std::unique_ptr<CFrame> frame;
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
