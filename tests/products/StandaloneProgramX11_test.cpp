// The built program on a real X display (the test run's Xvfb) and the test run's JACK server,
// driven from outside as a user would: each test starts it as a child process with a home and
// settings folder of its own and QORVANE_MIDI_API=jack, presses keys and clicks with xdotool and
// looks at the windows through Xlib. The checks every product's program passes take the product
// as their parameter. Pictures of the main window, About, MIDI Setup and the keyboard editor's
// pages go to the build's log folder (QV_LOG_DIR, else the build folder's "logs").

#include <cJSON.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ZipEnvelope.h"
#include "platform/MidiPorts.h"
#include "platform/SettingsStore.h"
#include "rack/DummyPlug.h"
#include "rack/RackParamIds.h"
#include "standalone/program/DialogUnits.h"
#include "standalone/program/PortListView.h"
#include "standalone/program/ProgramResources.h"
#include "support/DumpMessageBody.h"
#include "support/JackMidiPeer.h"
#include "support/TestEnvironment.h"
#include "support/XTestSupport.h"
#include "tools/synthsim/SynthSim.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using testsupport::JackMidiPeer;

// One product's program as the user meets it.
struct ProgramUnderTest {
    std::string title;        // the main window's title, also the product's name
    std::string windowClass;  // its class
    std::string programName;  // the executable's name: its windows' instance name
    std::string path;         // the built program
    std::string stateName;    // a name the state keeps at its top level
    std::string firstName;    // that name in a first run's state
};

const ProgramUnderTest kTobraceProgram{"Tobrace",          "TOBRACE",  "Tobrace-StandaloneMIDI",
                                       QV_STANDALONE_PATH, "perfName", "New Performance"};
const ProgramUnderTest kParluneProgram{"Parlune",       "PARLUNE",   "Parlune-StandaloneMIDI",
                                       QV_PARLUNE_PATH, "soundName", "New Sound"};

std::string programName(const ::testing::TestParamInfo<ProgramUnderTest>& info) {
    return info.param.title;
}

std::string logFolder() {
    const char* configured = std::getenv("QV_LOG_DIR");
    std::string folder = configured && *configured ? configured : QV_DEFAULT_LOG_DIR;
    ::mkdir(folder.c_str(), 0755);
    return folder;
}

// The state file's text: the "ZIP " envelope unwrapped, or the plain text.
std::string stateText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = testsupport::readFileBytes(path);
    if (ZipEnvelope::hasMagic(bytes.data(), bytes.size())) {
        auto text = ZipEnvelope::unwrap(bytes.data(), bytes.size());
        return text ? std::string(text->data()) : std::string();
    }
    return std::string(bytes.begin(), bytes.end());
}

// A top-level name of a state text ("perfName" unless given); "" when it has none.
std::string performanceName(const std::string& state, const std::string& key = "perfName") {
    cJSON* root = cJSON_Parse(state.c_str());
    const cJSON* name = cJSON_GetObjectItemCaseSensitive(root, key.c_str());
    std::string out = cJSON_IsString(name) ? name->valuestring : "";
    cJSON_Delete(root);
    return out;
}

// The state text with a top-level name ("perfName" unless given) replaced, printed as plain
// JSON.
std::string withPerformanceName(const std::string& state, const std::string& name,
                                const std::string& key = "perfName") {
    cJSON* root = cJSON_Parse(state.c_str());
    if (!root) return {};
    cJSON_ReplaceItemInObjectCaseSensitive(root, key.c_str(), cJSON_CreateString(name.c_str()));
    char* printed = cJSON_PrintUnformatted(root);
    std::string out = printed ? printed : "";
    cJSON_free(printed);
    cJSON_Delete(root);
    return out;
}

// The rack's program unless a test names another.
class StandaloneX11 : public ::testing::Test {
protected:
    explicit StandaloneX11(const ProgramUnderTest& program = kTobraceProgram)
        : program(program),
          kMainTitle(program.title),
          kAboutTitle("About " + program.title),
          kSetupTitle(program.title + " MIDI Setup"),
          kProductKey("SOFTWARE\\Qorvane\\" + program.title) {}

    void SetUp() override {
        if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        if (std::string why; !JackMidiPeer::serverRunning(&why))
            GTEST_SKIP() << "no JACK server: " << why;
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        ASSERT_EQ(xtest::findTopLevel(display, kMainTitle), 0u) << "a program is already running";
        home = dir.path() + "/home";
        config = dir.path() + "/config";
        ::mkdir(home.c_str(), 0700);
        ::mkdir(config.c_str(), 0700);
    }

    void TearDown() override {
        picture.writeIfFailed();
        stop(SIGKILL);
        if (display) XCloseDisplay(display);
    }

    // Starts the program and waits for its main window.
    void start() {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            for (const char* drop : {"HOME=", "XDG_CONFIG_HOME=", "QORVANE_MIDI_API=",
                                     "QORVANE_SYSTEM_SETTINGS_DIR=", "XDG_DOCUMENTS_DIR="})
                if (entry.rfind(drop, 0) == 0) goto skip;
            env.push_back(entry);
        skip:;
        }
        env.push_back("HOME=" + home);
        env.push_back("XDG_CONFIG_HOME=" + config);
        env.push_back("QORVANE_SYSTEM_SETTINGS_DIR=" + dir.path() + "/system");
        env.push_back("QORVANE_MIDI_API=jack");
        std::vector<char*> envp;
        for (std::string& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = dir.path() + "/program.log";
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        std::string path = program.path;
        char* argv[] = {path.data(), nullptr};
        const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) child = 0;
        ASSERT_EQ(spawned, 0) << "cannot start " << path;
        ASSERT_TRUE(xtest::waitUntil([&] {
            return (main = xtest::findTopLevel(display, kMainTitle)) != 0;
        })) << "no main window; the program said: "
            << testsupport::readFile(log);
        picture.watch(main);
    }

    // Ends the child with a signal (if it runs) and reaps it.
    void stop(int signal) {
        if (child <= 0) return;
        ::kill(child, signal);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        child = 0;
    }

    // Waits for the child to end by itself; its exit code, or -1 when it did not end (or died
    // of a signal).
    int waitForExit() {
        int status = 0;
        pid_t done = 0;
        const bool ended = xtest::waitUntil([&] {
            done = ::waitpid(child, &status, WNOHANG);
            return done == child || done < 0;
        });
        if (!ended) return -1;
        child = 0;
        main = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The editor's window: the main window's child, once the program has made it.
    unsigned long editorWindow() {
        unsigned long found = 0;
        xtest::waitUntil([&] {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, main, &root, &parent, &children, &count) && count > 0)
                found = children[0];
            if (children) XFree(children);
            XWindowAttributes a{};
            return found != 0 && XGetWindowAttributes(display, found, &a) &&
                   a.map_state == IsViewable;
        });
        return found;
    }

    // Gives the keyboard to the window and waits until the server has done it.
    bool focus(unsigned long window) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        return xtest::waitUntil([&] {
            ::Window focused = 0;
            int revert = 0;
            XGetInputFocus(display, &focused, &revert);
            return focused == window;
        });
    }

    bool keys(const std::vector<std::string>& names) {
        std::vector<std::string> args = {"key", "--delay", "60"};
        args.insert(args.end(), names.begin(), names.end());
        return xtest::xdotool(args);
    }

    // Alt with the menu's key, then the entry's key once the pop-up holds the keyboard (a key
    // typed before that goes to the main window, which ignores it while the menu is up).
    ::testing::AssertionResult menuKeys(const std::string& menu, const std::string& entry) {
        if (!keys({"alt+" + menu})) return ::testing::AssertionFailure() << "xdotool failed";
        bool popup = false;
        const bool grabbed = xtest::waitUntil([&] {
            if (xtest::popupWindows(display).empty()) return false;
            popup = true;
            const int status = XGrabKeyboard(display, DefaultRootWindow(display), False,
                                             GrabModeAsync, GrabModeAsync, CurrentTime);
            if (status == GrabSuccess) {
                XUngrabKeyboard(display, CurrentTime);
                XSync(display, False);
                return false;
            }
            return status == AlreadyGrabbed;
        });
        if (!grabbed)
            return ::testing::AssertionFailure() << (popup ? "the menu never took the keyboard"
                                                           : "Alt+" + menu + " opened no menu");
        if (!keys({entry})) return ::testing::AssertionFailure() << "xdotool failed";
        return ::testing::AssertionSuccess();
    }

    // The program's dialog of that title once it holds the keyboard (0: it never came). A
    // dialog takes the keyboard when it is first drawn, which on a busy machine comes a while
    // after it is mapped; a key typed before that would go to the main window.
    unsigned long waitForWindow(const std::string& title) {
        unsigned long window = 0;
        const bool focused = xtest::waitUntil([&] {
            window = xtest::findTopLevel(display, title);
            return window != 0 && holdsFocus(window);
        });
        return focused ? window : 0;
    }
    // Whether the input focus is the window or one of its descendants.
    bool holdsFocus(unsigned long window) {
        ::Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        while (focused != 0 && focused != PointerRoot && focused != DefaultRootWindow(display)) {
            if (focused == window) return true;
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, focused, &root, &parent, &children, &count)) return false;
            if (children) XFree(children);
            focused = parent;
        }
        return false;
    }
    ::testing::AssertionResult waitUntilGone(const std::string& title) {
        if (xtest::waitUntil([&] { return xtest::findTopLevel(display, title) == 0; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "\"" << title << "\" stays up; " << xtest::describeScreen(display);
    }

    // Whether the window shows the program's face colour at (x, y) of it: it has painted.
    bool painted(unsigned long window, int x, int y) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return (pixel & 0xFFFFFF) == 0xECECEC;
    }

    // Whether the editor's window shows its layout: the header strip with the product's title
    // holds more than one colour (a window that has not drawn is one colour).
    // A picture of the window once it has painted (the main window: its menu bar and the
    // editor's area).
    void screenshot(unsigned long window, const std::string& name) {
        xtest::ScreenRect r = xtest::screenRectOf(display, window);
        ASSERT_GT(r.width, 0) << name;
        const unsigned long editor = window == main ? editorWindow() : 0;
        EXPECT_TRUE(xtest::waitUntil([&] {
            // The main window's own picture is the menu bar, the rest is the editor's window.
            return painted(window, r.width - 2, editor ? 2 : r.height - 2) &&
                   (!editor || xtest::bandPainted(display, editor, 240, 32));
        })) << name
            << " never painted";
        const std::string path = logFolder() + "/" + name;
        EXPECT_TRUE(xtest::writeScreenPng(display, r, path)) << path;
    }

    // WM_DELETE_WINDOW, as a window manager sends it for the close button.
    void sendDelete(unsigned long window) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &e);
        XFlush(display);
    }

    std::string statePath() const {
        return home + "/Documents/Qorvane/" + program.title + "/StandaloneState." + program.title +
               "Preset";
    }

    std::string defaultPorts() const {
        platform::SettingsStore store(config + "/qorvane-settings", dir.path() + "/system");
        std::string text;
        store.readString(platform::Hive::CurrentUser, kProductKey, "defaultPorts", text);
        return text;
    }

    const ProgramUnderTest& program;
    const std::string kMainTitle;
    const std::string kAboutTitle;
    const std::string kSetupTitle;
    const std::string kProductKey;
    testsupport::TempDir dir;
    std::string home;
    std::string config;
    Display* display = nullptr;
    pid_t child = 0;
    unsigned long main = 0;
    xtest::FailurePicture picture;
};

// Each product's program.
class ProgramX11 : public StandaloneX11, public ::testing::WithParamInterface<ProgramUnderTest> {
protected:
    ProgramX11() : StandaloneX11(GetParam()) {}
    // "<program name>.<what>.png"
    std::string pictureName(const std::string& what) const {
        return program.programName + "." + what + ".png";
    }
};

// The keyboard product's program.
class ParluneX11 : public StandaloneX11 {
protected:
    ParluneX11() : StandaloneX11(kParluneProgram) {}
};

TEST_P(ProgramX11, MainWindowAboutAndMidiSetupOpenByKeysAlsoFromTheEditorsWindow) {
    start();
    ASSERT_TRUE(xtest::waitUntil([&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(display, main, &a) && a.map_state == IsViewable;
    }));
    // A fixed-size window with the program's class, the editor's area below the menu bar; from
    // the start at the editor's laid-out size (the keyboard strip below the pages included).
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, main, &attributes));
    EXPECT_EQ(attributes.width, 1184);
    EXPECT_EQ(attributes.height, 828 + 112 + 20);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(display, main, &hint));
    EXPECT_EQ(std::string(hint.res_name), program.programName);
    EXPECT_EQ(std::string(hint.res_class), program.windowClass);
    XFree(hint.res_name);
    XFree(hint.res_class);
    XSizeHints* size = XAllocSizeHints();
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, main, size, &supplied));
    EXPECT_EQ(size->min_width, size->max_width);
    EXPECT_EQ(size->min_height, size->max_height);
    XFree(size);
    const unsigned long editor = editorWindow();
    ASSERT_NE(editor, 0u);
    XWindowAttributes editorAttributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, editor, &editorAttributes));
    EXPECT_EQ(editorAttributes.x, 0);
    EXPECT_EQ(editorAttributes.y, 20);
    EXPECT_EQ(editorAttributes.width, 1184);
    EXPECT_EQ(editorAttributes.height, 828 + 112);
    screenshot(main, pictureName("main"));

    // Alt+? in the main window; Return closes About.
    ASSERT_TRUE(focus(main));
    ASSERT_TRUE(keys({"alt+question"}));
    unsigned long about = waitForWindow(kAboutTitle);
    ASSERT_NE(about, 0u) << "Alt+? opened no About";
    screenshot(about, pictureName("about"));
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(waitUntilGone(kAboutTitle));

    // Alt+/ while the editor's window has the keyboard.
    ASSERT_TRUE(focus(editor));
    ASSERT_TRUE(keys({"alt+slash"}));
    about = waitForWindow(kAboutTitle);
    ASSERT_NE(about, 0u) << "Alt+/ in the editor's window opened no About";
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(waitUntilGone(kAboutTitle));

    // Alt+/ while a window of another program inside the editor's window has the keyboard
    // (where the editor's own frame will be).
    const unsigned long inner = XCreateSimpleWindow(display, editor, 0, 0, 300, 200, 0, 0, 0);
    XSelectInput(display, inner, KeyPressMask | KeyReleaseMask);
    XMapWindow(display, inner);
    XSync(display, False);
    ASSERT_TRUE(xtest::waitUntil([&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(display, inner, &a) && a.map_state == IsViewable;
    }));
    ASSERT_TRUE(focus(inner));
    ASSERT_TRUE(keys({"alt+slash"}));
    about = waitForWindow(kAboutTitle);
    ASSERT_NE(about, 0u) << "Alt+/ in another program's window inside opened no About";
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(waitUntilGone(kAboutTitle));
    XDestroyWindow(display, inner);
    XSync(display, False);

    // Alt+O, M: MIDI Setup.
    ASSERT_TRUE(focus(main));
    ASSERT_TRUE(menuKeys("o", "m"));
    const unsigned long setup = waitForWindow(kSetupTitle);
    ASSERT_NE(setup, 0u) << "Alt+O, M opened no MIDI Setup";
    if (program.title != kTobraceProgram.title) screenshot(setup, pictureName("midisetup"));
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(waitUntilGone(kSetupTitle));

    // Alt+F, X: the program ends.
    ASSERT_TRUE(focus(main));
    ASSERT_TRUE(menuKeys("f", "x"));
    EXPECT_EQ(waitForExit(), 0);
}

TEST_P(ProgramX11, ExitCloseButtonAndSigtermEachSaveTheStateThatTheNextStartRestores) {
    // A first run makes the state file; a name in it (the rack's performance, the keyboard's
    // sound) is then changed by hand.
    start();
    ASSERT_TRUE(focus(main));
    ASSERT_TRUE(menuKeys("f", "x"));
    ASSERT_EQ(waitForExit(), 0);
    std::string text = stateText(statePath());
    ASSERT_EQ(performanceName(text, program.stateName), program.firstName) << text.substr(0, 200);

    struct Way {
        const char* what;
        const char* name;
    };
    // Names of at most 16 characters, as the synthesizer keeps them.
    const Way ways[] = {{"File/Exit", "Restored Exit"},
                        {"WM_DELETE_WINDOW", "Restored Close"},
                        {"SIGTERM", "Restored Signal"}};
    for (const Way& way : ways) {
        // Plain JSON restores as well as the envelope does.
        const std::string changed = withPerformanceName(text, way.name, program.stateName);
        ASSERT_FALSE(changed.empty());
        testsupport::writeFile(statePath(), changed);

        start();
        ASSERT_TRUE(focus(main)) << way.what;
        if (std::strcmp(way.what, "File/Exit") == 0)
            ASSERT_TRUE(menuKeys("f", "x"));
        else if (std::strcmp(way.what, "WM_DELETE_WINDOW") == 0)
            sendDelete(main);
        else
            ::kill(child, SIGTERM);
        ASSERT_EQ(waitForExit(), 0) << way.what;
        text = stateText(statePath());
        EXPECT_EQ(performanceName(text, program.stateName), way.name)
            << way.what << ": the state saved at the end does not hold the restored name";
    }
}

// Where the box of a port list's row is on the screen.
struct ListGeometry {
    int x = 0;
    int y = 0;
};
ListGeometry boxOnScreen(const xtest::ScreenRect& dialog, int listId, int row) {
    // The program measures its dialog font through its editor's text renderer, which this
    // process does not install: the average width comes from the dialog's own width instead
    // (300 dialog units, four to an average character).
    standalone::DialogBaseUnits units = standalone::dialogBaseUnits();
    units.averageWidth = dialog.width * 4 / 300;
    const CRect list = listId == standalone::kIdInputList
                           ? standalone::dialogRect(10, 20, 280, 92, units)
                           : standalone::dialogRect(10, 132, 280, 100, units);
    using V = standalone::PortListView;
    const int top = int(list.top) + 1 + row * V::kRowHeight + (V::kRowHeight - V::kBoxSize) / 2;
    return {dialog.x + int(list.left) + 1 + V::kBoxLeft + V::kBoxSize / 2,
            dialog.y + top + V::kBoxSize / 2};
}

// The row of a port in the program's list: the port layer lists in the same order for every
// client of the server, and the program leaves its own ports out (every one of them is called
// "RtMidi"; no peer's is).
int rowOf(const std::string& name, bool input) {
    std::unique_ptr<platform::MidiPort> port;
    if (input)
        port = platform::createMidiIn(platform::MidiBackend::Jack, "rows");
    else
        port = platform::createMidiOut(platform::MidiBackend::Jack, "rows");
    if (!port) return -1;
    const unsigned count = port->getPortCount();
    const std::string own = ":RtMidi";
    int row = 0;
    for (unsigned i = 0; i < count; ++i) {
        const std::string listed = port->getPortName(i);
        if (listed == name) return row;
        const bool programs = listed.size() > own.size() &&
                              listed.compare(listed.size() - own.size(), own.size(), own) == 0;
        if (!programs) ++row;
    }
    return -1;
}

TEST_P(ProgramX11, TickingPeerPortsConnectsThemAndSavesThemAsDefaults) {
    JackMidiPeer first(JackMidiPeer::uniqueName("sapeerA"));
    ASSERT_TRUE(first.ok()) << first.error();
    start();
    ASSERT_TRUE(focus(main));
    ASSERT_TRUE(menuKeys("o", "m"));
    const unsigned long setup = waitForWindow(kSetupTitle);
    ASSERT_NE(setup, 0u);
    const xtest::ScreenRect dialog = xtest::screenRectOf(display, setup);

    // The program's inputs list the server's outputs, its outputs the server's inputs.
    const auto click = [&](int listId, int row) {
        const ListGeometry p = boxOnScreen(dialog, listId, row);
        return xtest::xdotool(
            {"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
    };
    const int inRow = rowOf(first.outPort(), true);
    const int outRow = rowOf(first.inPort(), false);
    ASSERT_GE(inRow, 0);
    ASSERT_GE(outRow, 0);
    ASSERT_TRUE(click(standalone::kIdInputList, inRow));
    ASSERT_TRUE(click(standalone::kIdOutputList, outRow));
    EXPECT_EQ(first.waitForConnectionCount(first.outPort(), 1, xtest::kDeadline), 1);
    EXPECT_EQ(first.waitForConnectionCount(first.inPort(), 1, xtest::kDeadline), 1);
    EXPECT_EQ(defaultPorts(), "{\"inputs\":[\"" + first.outPort() + "\"],\"outputs\":[\"" +
                                  first.inPort() + "\"]}");
    // Both products connect through port objects of the port layer's own client names (the
    // server numbers a name that is taken: "RtMidi Input Client-01"), not the program's.
    const auto connectedClient = [&](const std::string& port) {
        const std::vector<std::string> names = first.connections(port);
        return names.size() == 1 ? names[0].substr(0, names[0].find(':')) : std::string();
    };
    EXPECT_EQ(connectedClient(first.outPort()).rfind("RtMidi Input Client", 0), 0u)
        << connectedClient(first.outPort());
    EXPECT_EQ(connectedClient(first.inPort()).rfind("RtMidi Output Client", 0), 0u)
        << connectedClient(first.inPort());

    // A peer that comes while the dialog is open is listed without reopening it: its row's box
    // is drawn once the program has refilled the list.
    JackMidiPeer second(JackMidiPeer::uniqueName("sapeerB"));
    ASSERT_TRUE(second.ok()) << second.error();
    const int secondRow = rowOf(second.inPort(), false);
    ASSERT_GE(secondRow, 0);
    const ListGeometry box = boxOnScreen(dialog, standalone::kIdOutputList, secondRow);
    ASSERT_TRUE(xtest::waitUntil([&] {
        // The box's left edge is dark; an empty row is white.
        XImage* image = XGetImage(display, DefaultRootWindow(display),
                                  box.x - standalone::PortListView::kBoxSize / 2, box.y, 1, 1,
                                  AllPlanes, ZPixmap);
        if (!image) return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return (pixel & 0xFF) < 100;
    })) << "the new peer's row never appeared";
    ASSERT_TRUE(click(standalone::kIdOutputList, secondRow));
    EXPECT_EQ(second.waitForConnectionCount(second.inPort(), 1, xtest::kDeadline), 1);
    if (program.title == kTobraceProgram.title) screenshot(setup, pictureName("midisetup"));

    // Unticking the first peer's input disconnects it and removes it from the defaults.
    ASSERT_TRUE(click(standalone::kIdInputList, inRow));
    EXPECT_EQ(first.waitForConnectionCount(first.outPort(), 0, xtest::kDeadline), 0);
    EXPECT_EQ(defaultPorts(), "{\"inputs\":[],\"outputs\":[\"" + first.inPort() + "\",\"" +
                                  second.inPort() + "\"]}");

    // The saved defaults open at the next start.
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(waitUntilGone(kSetupTitle));
    ASSERT_TRUE(focus(main));
    ASSERT_TRUE(menuKeys("f", "x"));
    ASSERT_EQ(waitForExit(), 0);
    EXPECT_EQ(first.waitForConnectionCount(first.inPort(), 0, xtest::kDeadline), 0);
    start();
    EXPECT_EQ(first.waitForConnectionCount(first.inPort(), 1, xtest::kDeadline), 1);
    EXPECT_EQ(second.waitForConnectionCount(second.inPort(), 1, xtest::kDeadline), 1);
    EXPECT_EQ(first.connectionCount(first.outPort()), 0);
    ::kill(child, SIGTERM);
    EXPECT_EQ(waitForExit(), 0);
}

// The program and the simulated synthesizer over JACK, the SysEx going through the host's ports
// ("Sysex In" and "Sysex Out" on "HOST"): the ports ticked in a first run open at the next start,
// where the first state load asks the device for its performance, and the answer reaches the
// state saved at the end.
TEST_F(StandaloneX11, TheFirstStateLoadFetchesTheSynthesizersPerformanceThroughTheHostPorts) {
    if (!JackMidiPeer::deliveryIsTimely()) GTEST_SKIP() << "JACK drops MIDI of cycles missed";
    // The server's turn for the port lists, then the device with a performance of its own in
    // its edit buffer.
    JackMidiPeer turn(JackMidiPeer::uniqueName("saturn"));
    ASSERT_TRUE(turn.ok()) << turn.error();
    synthsim::SynthSim sim(JackMidiPeer::uniqueName("sasim"), 0);
    ASSERT_TRUE(sim.ok()) << sim.error();
    SysexBytes body;
    {
        tobrace::DummyPlug scratch;
        scratch.setNameValue(tobrace::kPerformanceName, "SIM PERF 42");
        SysexBytes message;
        scratch.buildPerformanceDump(message);
        body = testsupport::bodyOfDump(message);
    }
    ASSERT_FALSE(body.empty());
    sim.device().storeObject(synthsim::kEditBufferAddress, body);
    const std::size_t handledBefore = sim.handledCount();

    // The program's settings: the performance is asked for on load, SysEx goes by the host.
    {
        platform::SettingsStore store(config + "/qorvane-settings", dir.path() + "/system");
        ASSERT_TRUE(store.writeString(
            kProductKey, "globals",
            R"({"Send Perf On Load":"On","Sysex In":"HOST","Sysex Out":"HOST"})"));
    }

    // First run: tick the device's ports, end.
    start();
    ASSERT_TRUE(focus(main));
    ASSERT_TRUE(menuKeys("o", "m"));
    const unsigned long setup = waitForWindow(kSetupTitle);
    ASSERT_NE(setup, 0u);
    const xtest::ScreenRect dialog = xtest::screenRectOf(display, setup);
    const int inRow = rowOf(sim.outPort(), true);
    const int outRow = rowOf(sim.inPort(), false);
    ASSERT_GE(inRow, 0);
    ASSERT_GE(outRow, 0);
    for (const auto& [list, row] : {std::pair{standalone::kIdInputList, inRow},
                                    std::pair{standalone::kIdOutputList, outRow}}) {
        const ListGeometry p = boxOnScreen(dialog, list, row);
        ASSERT_TRUE(
            xtest::xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"}));
    }
    EXPECT_EQ(turn.waitForConnectionCount(sim.inPort(), 1, xtest::kDeadline), 1);
    EXPECT_EQ(turn.waitForConnectionCount(sim.outPort(), 1, xtest::kDeadline), 1);
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(waitUntilGone(kSetupTitle));
    ASSERT_TRUE(focus(main));
    ASSERT_TRUE(menuKeys("f", "x"));
    ASSERT_EQ(waitForExit(), 0);
    ASSERT_NE(performanceName(stateText(statePath())), "SIM PERF 42");

    // Second run: the defaults open the ports, the state load asks, the device answers.
    start();
    EXPECT_EQ(turn.waitForConnectionCount(sim.inPort(), 1, xtest::kDeadline), 1);
    EXPECT_TRUE(sim.waitForHandled(handledBefore + 1, xtest::kDeadline))
        << "the device was never asked; the program said: "
        << testsupport::readFile(dir.path() + "/program.log");
    EXPECT_TRUE(sim.waitUntilSent(xtest::kDeadline));
    // The answer is in once the plug's state says so; the state is read at the end, so end and
    // look, starting again while it has not come yet.
    std::string name;
    const bool arrived = xtest::waitUntil(
        [&] {
            if (child <= 0) start();
            ::kill(child, SIGTERM);
            if (waitForExit() != 0) return false;
            name = performanceName(stateText(statePath()));
            return name == "SIM PERF 42";
        },
        {}, std::chrono::seconds(60));
    EXPECT_TRUE(arrived) << "the saved performance is \"" << name << "\"";
}

INSTANTIATE_TEST_SUITE_P(Products, ProgramX11, ::testing::Values(kTobraceProgram, kParluneProgram),
                         programName);

TEST_F(ParluneX11, TheKeyboardEditorShowsEachMainPageAfterItsButton) {
    start();
    const unsigned long editor = editorWindow();
    ASSERT_NE(editor, 0u);
    ASSERT_TRUE(xtest::waitUntil([&] { return xtest::bandPainted(display, editor, 240, 32); }))
        << "the editor never painted its header";
    // The window's picture, written to `path`; "" when the display refused it.
    const auto take = [&](const std::string& path) -> std::string {
        ::unlink(path.c_str());
        if (!xtest::writeScreenPng(display, xtest::screenRectOf(display, main), path)) return "";
        return testsupport::readFile(path);
    };
    const std::string scratch = dir.path() + "/scratch.png";
    std::string before;
    ASSERT_TRUE(xtest::waitUntil([&] {
        const std::string first = take(scratch);
        before = take(scratch);
        return !first.empty() && first == before;
    }));
    // The header's page buttons (their middles in the editor's window), in an order in which
    // each press changes the page: the drum kit page is up at start.
    const struct {
        const char* page;
        int x;
    } pages[] = {{"sound", 488}, {"system", 616}, {"drumkit", 360}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        ASSERT_TRUE(xtest::xdotool({"mousemove", "--window", std::to_string(editor),
                                    std::to_string(p.x), "16", "click", "1"}));
        // The page is up once the picture differs from the one before and holds still.
        const std::string path = logFolder() + "/Parlune-StandaloneMIDI.page-" + p.page + ".png";
        std::string shown;
        EXPECT_TRUE(xtest::waitUntil([&] {
            const std::string first = take(path);
            shown = take(path);
            return !shown.empty() && shown == first && shown != before;
        })) << "the window did not change after the page button";
        before = shown;
    }
    ::kill(child, SIGTERM);
    EXPECT_EQ(waitForExit(), 0);
}

}  // namespace
