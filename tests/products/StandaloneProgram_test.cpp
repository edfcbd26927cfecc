// The program with the rack's plug, scripted windows and a scripted MIDI system: what it opens at
// start, how keys and menu choices reach their commands, the modal dialogs, the MIDI Setup lists
// and their requests, and how the program ends.

#include "standalone/program/StandaloneProgram.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Alerts.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/KitMessageBox.h"
#include "kit/gui/PopupMenu.h"
#include "kit/vst2/AEffEditor.h"
#include "kit/vst2/AudioEffect.h"
#include "platform/MessageBox.h"
#include "platform/ScriptedWindow.h"
#include "platform/SettingsStore.h"
#include "standalone/program/MenuBar.h"
#include "standalone/program/PortListView.h"
#include "standalone/program/ProgramDialog.h"
#include "standalone/program/ProgramResources.h"
#include "support/FakeMidiPorts.h"
#include "support/TestEnvironment.h"

namespace {

using platform::ScriptedConnection;
using platform::ScriptedWindowRecord;
using platform::WindowEvent;
using platform::WindowEventType;
using standalone::StandaloneProgram;

class FakePorts final : public standalone::MidiPortFactory {
public:
    explicit FakePorts(testsupport::FakeMidiSystem& system) : system_(system) {}
    std::unique_ptr<platform::MidiIn> createIn(const std::string&, std::string*) override {
        return system_.createIn();
    }
    std::unique_ptr<platform::MidiOut> createOut(const std::string&, std::string*) override {
        return system_.createOut();
    }

private:
    testsupport::FakeMidiSystem& system_;
};

// A connection the program owns over a scripted one the test keeps, so the test can look at
// the windows of connections the program has closed already.
class KeptConnection final : public platform::WindowConnection {
public:
    explicit KeptConnection(std::shared_ptr<ScriptedConnection> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<platform::Window> createWindow(const platform::WindowOptions& o) override {
        return inner_->createWindow(o);
    }
    platform::WaitHandle fd() const override { return inner_->fd(); }
    void dispatch() override { inner_->dispatch(); }
    bool hasQueuedEvents() const override { return inner_->hasQueuedEvents(); }
    void waitAndDispatch(int timeoutMs) override { inner_->waitAndDispatch(timeoutMs); }
    void flush() override { inner_->flush(); }
    platform::WindowRect monitorAt(int x, int y) const override { return inner_->monitorAt(x, y); }
    platform::WindowRect screen() const override { return inner_->screen(); }
    void lastPointer(int& x, int& y, std::int32_t& buttons) const override {
        inner_->lastPointer(x, y, buttons);
    }
    int doubleClickMs() const override { return inner_->doubleClickMs(); }
    void setDoubleClickMs(int ms) override { inner_->setDoubleClickMs(ms); }

private:
    std::shared_ptr<ScriptedConnection> inner_;
};

WindowEvent key(std::uint32_t character, std::int32_t modifiers, int virtualKey = 0) {
    WindowEvent e;
    e.type = WindowEventType::KeyDown;
    e.character = character;
    e.virtualKey = virtualKey;
    e.buttons = modifiers;
    return e;
}

WindowEvent press(float x, float y) {
    WindowEvent e;
    e.type = WindowEventType::ButtonDown;
    e.x = int(x);
    e.y = int(y);
    e.buttons = platform::kWindowLeftButton;
    return e;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setConnectionFactory([this]() -> std::unique_ptr<platform::WindowConnection> {
            if (noDisplay) return nullptr;
            auto c = std::make_shared<ScriptedConnection>();
            kept.push_back(c);
            connections.push_back(c.get());
            return std::make_unique<KeptConnection>(c);
        });
        platform::setMessageBoxHost(&boxes);
        setPopupMenuHost(&popups);
        midi.setSources({"Synth out", "Keys out"});
        midi.setDestinations({"Synth in"});
    }
    void TearDown() override {
        program.reset();
        setPopupMenuHost(nullptr);
        platform::setMessageBoxHost(nullptr);
        platform::setConnectionFactory({});
    }

    void make(const standalone::ProductDescription& product = standalone::tobraceProduct()) {
        standalone::StandaloneMIDI::Options options;
        options.ports = std::make_unique<FakePorts>(midi);
        options.settings =
            std::make_unique<platform::SettingsStore>(platform::SettingsStore::fromEnvironment());
        options.startClock = false;  // the test ticks the host
        program = std::make_unique<StandaloneProgram>(product, std::move(options));
    }
    void start() {
        make();
        ASSERT_EQ(program->start(), standalone::kExitOk);
    }

    // The connection and record of the live window with this title.
    std::pair<ScriptedConnection*, const ScriptedWindowRecord*> find(const std::string& title) {
        for (ScriptedConnection* c : connections) {
            for (const auto& r : c->windows())
                if (!r->destroyed && r->title == title) return {c, r.get()};
        }
        return {nullptr, nullptr};
    }
    bool deliver(const std::string& title, const WindowEvent& event) {
        auto [c, r] = find(title);
        return c && c->deliver(r->id, event);
    }
    // The editor's child window: the main window's only child.
    unsigned long editorWindow() {
        auto [c, main] = find("Tobrace");
        if (!c) return 0;
        for (const auto& r : c->windows())
            if (!r->destroyed && r->options.parent == main->id) return r->id;
        return 0;
    }
    // Runs the program's loop until done holds (or a generous deadline passes).
    bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            program->loop().runOnce(20);
        }
        return true;
    }
    int dialogKind() { return program->dialogKind(); }

    testsupport::IsolatedHome home;
    testsupport::FakeMidiSystem midi;
    platform::ScriptedMessageBox boxes;
    ScriptedPopupMenu popups;
    std::vector<std::shared_ptr<ScriptedConnection>> kept;
    std::vector<ScriptedConnection*> connections;
    bool noDisplay = false;
    std::unique_ptr<StandaloneProgram> program;
};

TEST_F(Program, OpensAFixedMainWindowWithTheMenuBarAboveTheEditorsArea) {
    start();
    auto [c, main] = find("Tobrace");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->options.resourceName, "Tobrace-StandaloneMIDI");
    EXPECT_EQ(main->options.resourceClass, "TOBRACE");
    EXPECT_EQ(main->options.parent, 0u);
    // Made where it stays: centred on the scripted 1920 x 1200 screen.
    EXPECT_EQ(main->options.rect.x, (1920 - 1184) / 2);
    EXPECT_EQ(main->options.rect.y, (1200 - 848) / 2);
    EXPECT_EQ(main->rect.x, main->options.rect.x);
    EXPECT_TRUE(main->shown);
    // The stand-in editor's design size, below the bar.
    EXPECT_EQ(main->rect.width, 1184);
    EXPECT_EQ(main->rect.height, 828 + standalone::MenuBar::kHeight);
    // The accelerators and the menus' keys, also for windows of other programs inside.
    const std::int32_t alt = platform::kWindowAlt;
    const std::vector<std::pair<std::uint32_t, std::int32_t>> grabs = {
        {'?', alt}, {'/', alt}, {'f', alt}, {'o', alt}, {'h', alt}};
    EXPECT_EQ(main->keyGrabs, grabs);
    const ScriptedWindowRecord* editor = c->record(editorWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->rect.x, 0);
    EXPECT_EQ(editor->rect.y, standalone::MenuBar::kHeight);
    EXPECT_EQ(editor->rect.width, 1184);
    EXPECT_EQ(editor->rect.height, 828);
    EXPECT_TRUE(editor->shown);
}

TEST_F(Program, AboutOpensFromBothAcceleratorsAlsoInTheEditorsWindowAndEnterClosesIt) {
    start();
    const unsigned long editor = editorWindow();
    ASSERT_NE(editor, 0u);
    auto [c, main] = find("Tobrace");
    struct Case {
        const char* what;
        unsigned long window;
        WindowEvent event;
        WindowEvent close;
    };
    const std::int32_t alt = platform::kWindowAlt;
    const Case cases[] = {
        {"Alt+? in the main window", main->id, key('?', alt | platform::kWindowShift),
         key(0, 0, VKEY_RETURN)},
        {"Alt+/ in the editor's window", editor, key('/', alt), key(0, 0, VKEY_ENTER)},
        {"Alt+? in the editor's window", editor, key('?', alt), key(0, 0, VKEY_ESCAPE)},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(c->deliver(k.window, k.event)) << k.what;
        ASSERT_EQ(dialogKind(), standalone::kCommandAbout) << k.what;
        auto [dc, about] = find("About Tobrace");
        ASSERT_NE(about, nullptr) << k.what;
        // Transient for the main window, centred over it.
        EXPECT_EQ(about->options.transientFor, main->id) << k.what;
        EXPECT_EQ(about->rect.width, 255);
        EXPECT_EQ(about->rect.height, 101);
        EXPECT_EQ(about->rect.x, main->rect.x + (main->rect.width - 255) / 2);
        ASSERT_TRUE(dc->deliver(about->id, k.close)) << k.what;
        EXPECT_TRUE(runUntil([&] { return program->dialog() == nullptr; })) << k.what;
        EXPECT_EQ(find("About Tobrace").second, nullptr) << k.what;
    }
    // Plain "/" is the editor's.
    c->deliver(editor, key('/', 0));
    EXPECT_EQ(program->dialog(), nullptr);
}

TEST_F(Program, TheMainWindowTakesNoInputWhileADialogIsOpenButTheLoopRuns) {
    start();
    auto [c, main] = find("Tobrace");
    ASSERT_TRUE(c->deliver(main->id, key('/', platform::kWindowAlt)));
    ASSERT_EQ(dialogKind(), standalone::kCommandAbout);
    // Alt+O would open the Options menu; a press on the bar would too.
    popups.answer({0});
    c->deliver(main->id, key('o', platform::kWindowAlt));
    const CRect options = program->menuBar()->titleRect(1);
    c->deliver(main->id, press(options.left + 5, options.top + 5));
    EXPECT_TRUE(popups.shown().empty());
    EXPECT_EQ(dialogKind(), standalone::kCommandAbout);
    // The loop goes on: the dialog's OK button (a press and release on it) ends the dialog on
    // the loop's next round.
    auto [dc, about] = find("About Tobrace");
    const CRect ok = standalone::dialogRect(113, 41, 50, 14, standalone::dialogBaseUnits());
    WindowEvent down = press(ok.left + 5, ok.top + 5);
    WindowEvent up = down;
    up.type = WindowEventType::ButtonUp;
    dc->deliver(about->id, down);
    dc->deliver(about->id, up);
    EXPECT_TRUE(runUntil([&] { return program->dialog() == nullptr; }));
    // Input reaches the main window again.
    c->deliver(main->id, key('o', platform::kWindowAlt));
    EXPECT_EQ(popups.shown().size(), 1u);
}

TEST_F(Program, MenuKeysOpenTheMenusAndTheirEntriesRunTheirCommands) {
    start();
    auto [c, main] = find("Tobrace");
    // Alt+O, then the pop-up's first entry: MIDI Setup.
    popups.answer({0});
    ASSERT_TRUE(c->deliver(main->id, key('o', platform::kWindowAlt)));
    ASSERT_EQ(popups.shown().size(), 1u);
    const std::vector<PopupEntry>& entries = popups.shown()[0].entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, "MIDI Setup ...");
    EXPECT_EQ(entries[0].mnemonic, std::uint32_t('m'));
    // Below the title.
    EXPECT_EQ(popups.shown()[0].framePoint.y, float(standalone::MenuBar::kHeight - 1));
    EXPECT_EQ(dialogKind(), standalone::kCommandMidiSetup);
    ASSERT_NE(find("Tobrace MIDI Setup").second, nullptr);
    program->dialog()->end(standalone::kIdOk);
    ASSERT_TRUE(runUntil([&] { return program->dialog() == nullptr; }));

    // Alt+H (upper case too), About.
    popups.answer({0});
    c->deliver(main->id, key('H', platform::kWindowAlt | platform::kWindowShift));
    EXPECT_EQ(dialogKind(), standalone::kCommandAbout);
    program->dialog()->end(standalone::kIdOk);
    ASSERT_TRUE(runUntil([&] { return program->dialog() == nullptr; }));

    // A cancelled menu does nothing; Alt+F, Exit ends the loop.
    popups.cancelNext();
    c->deliver(main->id, key('f', platform::kWindowAlt));
    EXPECT_FALSE(program->exitRequested());
    popups.answer({0});
    c->deliver(main->id, key('f', platform::kWindowAlt));
    EXPECT_TRUE(program->exitRequested());
    EXPECT_EQ(program->run(), standalone::kExitOk);
}

TEST_F(Program, MidiSetupListsThePortsAndATickQueuesARequestThatTheNextTickApplies) {
    start();
    program->command(standalone::kCommandMidiSetup);
    standalone::ProgramDialog* dialog = program->dialog();
    ASSERT_NE(dialog, nullptr);
    standalone::PortListView* inputs = dialog->portList(standalone::kIdInputList);
    standalone::PortListView* outputs = dialog->portList(standalone::kIdOutputList);
    ASSERT_TRUE(inputs && outputs);
    ASSERT_EQ(inputs->entries().size(), 2u);
    EXPECT_EQ(inputs->entries()[1].name, "Keys out");
    EXPECT_FALSE(inputs->entries()[1].open);
    ASSERT_EQ(outputs->entries().size(), 1u);

    // A press on the box of "Keys out" (through the dialog's window).
    auto [dc, setup] = find("Tobrace MIDI Setup");
    ASSERT_NE(setup, nullptr);
    const CRect box = inputs->boxRect(1);
    ASSERT_TRUE(dc->deliver(setup->id, press(box.left + 3, box.top + 3)));
    EXPECT_TRUE(inputs->entries()[1].open);  // shown at once
    EXPECT_EQ(program->host().enumDefaultPorts(true), std::vector<std::string>{"Keys out"});
    EXPECT_EQ(midi.openCount("Keys out"), 0);

    // The clock's next tick opens the port; its wake refills the dialog with the real state.
    program->host().tick(1);
    EXPECT_EQ(midi.openCount("Keys out"), 1);
    inputs->setEntries(program->host().portList(true));  // what a stale fill would show...
    ASSERT_TRUE(
        runUntil([&] { return inputs->entries().size() == 2 && inputs->entries()[1].open; }));

    // A port that appears while the dialog is open joins the list without reopening it.
    midi.setDestinations({"Synth in", "New in"});
    program->host().tick(1 + standalone::StandaloneMIDI::kPortPollMs);  // its next look
    ASSERT_TRUE(runUntil([&] { return outputs->entries().size() == 2; }));
    EXPECT_EQ(outputs->entries()[1].name, "New in");
}

TEST_F(Program, TheCloseButtonEndsTheProgramAndTheStateIsSaved) {
    start();
    const std::string statePath = program->host().statePath();
    ASSERT_FALSE(statePath.empty());
    std::remove(statePath.c_str());
    auto [c, main] = find("Tobrace");
    WindowEvent close;
    close.type = WindowEventType::Close;
    ASSERT_TRUE(c->deliver(main->id, close));
    EXPECT_TRUE(program->exitRequested());
    EXPECT_EQ(program->run(), standalone::kExitOk);
    EXPECT_FALSE(testsupport::readFile(statePath).empty());
    EXPECT_EQ(program->mainFrame(), nullptr);
}

// SIGTERM, SIGINT or SIGHUP while a warning box or a pop-up menu is open: the box closes and the
// program ends as File / Exit does, its state saved, without waiting for the user. The signal
// goes to this thread, which blocks it as the program's main does, while the box waits.
TEST_F(Program, AnEndingSignalClosesAnOpenBoxOrMenuAndEndsWithTheStateSaved) {
    struct Case {
        const char* what;
        int signal;
        bool menu;  // a pop-up menu (else a warning box)
    };
    const Case cases[] = {
        {"SIGTERM, warning box", SIGTERM, false},
        {"SIGINT, warning box", SIGINT, false},
        {"SIGHUP, pop-up menu", SIGHUP, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sigset_t previous;
        ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &previous), 0);
        auto signals = std::make_unique<platform::EndingSignals>();
        ASSERT_NE(signals->handle(), platform::kNoWaitHandle);
        // The kit's own box and menu, on the scripted windows.
        platform::setMessageBoxHost(&KitMessageBox::instance());
        setPopupMenuHost(nullptr);

        start();
        const std::string statePath = program->host().statePath();
        ASSERT_FALSE(statePath.empty());
        std::remove(statePath.c_str());
        standalone::watchEndingSignals(*program, *signals);
        auto [c, main] = find("Tobrace");
        ASSERT_NE(c, nullptr);

        // The windows of the box or menu: neither the main window nor the editor's.
        const unsigned long mainId = main->id;
        const auto modalWindows = [c = c, mainId] {
            std::vector<unsigned long> ids;
            for (const auto& r : c->windows())
                if (!r->destroyed && r->id != mainId && r->options.parent != mainId)
                    ids.push_back(r->id);
            return ids;
        };
        // The modal rounds wait on the connection: the first wait with the box or menu up sends
        // the signal; a box still up long after it is closed by hand, and the test fails.
        bool sent = false;
        bool heldOn = false;
        std::chrono::steady_clock::time_point sentAt;
        c->whenWaiting = [&](int) {
            if (!sent) {
                if (modalWindows().empty()) return;
                sent = true;
                sentAt = std::chrono::steady_clock::now();
                pthread_kill(pthread_self(), k.signal);
                return;
            }
            if (std::chrono::steady_clock::now() - sentAt < std::chrono::seconds(30)) return;
            heldOn = true;
            for (const unsigned long id : modalWindows()) {
                c->post(id, key(0, 0, VKEY_ESCAPE));
                WindowEvent close;
                close.type = WindowEventType::Close;
                c->post(id, close);
            }
        };
        if (k.menu) {
            c->deliver(main->id, key('o', platform::kWindowAlt));  // opens the Options menu
        } else {
            Alerts::instance().add("Tobrace", "A warning nobody reads");
        }
        const int code = program->run();
        c->whenWaiting = {};
        EXPECT_TRUE(sent) << "no modal loop waited";
        EXPECT_FALSE(heldOn) << "the box stayed up after the signal";
        EXPECT_TRUE(program->exitRequested());
        EXPECT_EQ(code, standalone::kExitOk);
        EXPECT_FALSE(testsupport::readFile(statePath).empty());
        EXPECT_EQ(program->dialog(), nullptr);

        standalone::unwatchEndingSignals(*program, *signals);
        program.reset();
        signals.reset();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        setPopupMenuHost(&popups);
        platform::setMessageBoxHost(&boxes);
        Alerts::instance().clear();
    }
}

TEST_F(Program, StartFailuresSayWhyAndAnswerTheirExitCodes) {
    // No display: standard error says so, nothing else starts.
    noDisplay = true;
    make();
    testing::internal::CaptureStderr();
    EXPECT_EQ(program->start(), standalone::kExitNoDisplay);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no X display"), std::string::npos) << said;
    EXPECT_EQ(program->host().plug(), nullptr);
    program.reset();

    // No plug: the host's alert in a box, exit code 2.
    noDisplay = false;
    static standalone::ProductDescription noPlug = standalone::tobraceProduct();
    noPlug.createPlug = [](audioMasterCallback) -> AudioEffectX* { return nullptr; };
    make(noPlug);
    EXPECT_EQ(program->start(), standalone::kExitNoPlug);
    const auto shown = boxes.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().caption, "Standalone MIDI Application");
    EXPECT_EQ(shown.back().text, "Error: could not allocate Plug.");
    EXPECT_EQ(find("Tobrace").second, nullptr);
}

// A plug whose editor changes its size and asks the host to fit it, as the rack editor does
// when it zooms.
class SizedEditor final : public AEffEditor {
public:
    explicit SizedEditor(AudioEffect* effect) : AEffEditor(effect) {}
    bool getRect(ERect** rect) override {
        *rect = &size;
        return true;
    }
    ERect size{0, 0, 300, 400};  // 400 x 300
};
class SizedPlug final : public AudioEffectX {
public:
    explicit SizedPlug(audioMasterCallback host) : AudioEffectX(host, 1, 0) {
        setEditor(new SizedEditor(this));
    }
    SizedEditor& sized() { return *static_cast<SizedEditor*>(getEditor()); }
};

TEST_F(Program, AResizeRequestOfThePlugFitsTheWindowOnTheLoopAroundItsCentre) {
    static standalone::ProductDescription sizedProduct = standalone::tobraceProduct();
    sizedProduct.createPlug = [](audioMasterCallback host) -> AudioEffectX* {
        return new SizedPlug(host);
    };
    make(sizedProduct);
    ASSERT_EQ(program->start(), standalone::kExitOk);
    auto [c, main] = find("Tobrace");
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->rect.width, 400);
    ASSERT_EQ(main->rect.height, 300 + standalone::MenuBar::kHeight);
    const int x = main->rect.x;
    const int y = main->rect.y;

    // The plug asks from another thread: nothing happens there, the loop does it.
    auto& plug = *static_cast<SizedPlug*>(program->host().plug());
    plug.sized().size = {0, 0, 310, 411};
    std::thread([&plug] { plug.sizeWindow(411, 310); }).join();
    EXPECT_EQ(main->rect.width, 400);
    ASSERT_TRUE(runUntil([&] { return main->rect.width == 411; }));
    EXPECT_EQ(main->rect.x, x - 5);
    EXPECT_EQ(main->rect.y, y - 5);
    EXPECT_EQ(main->rect.height, 310 + standalone::MenuBar::kHeight);
    const ScriptedWindowRecord* editor = c->record(editorWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->rect.width, 411);
    EXPECT_EQ(editor->rect.height, 310);
    EXPECT_EQ(editor->rect.y, standalone::MenuBar::kHeight);
    EXPECT_EQ(program->mainFrame()->getViewSize().width(), 411);
}

TEST_F(Program, AStateThatCannotBeSavedIsSaidWhileTheWindowIsUpAndEndsWithAnError) {
    start();
    const std::string statePath = program->host().statePath();
    ASSERT_FALSE(statePath.empty());
    // A folder where the file goes: the replacement cannot be renamed over it.
    std::remove(statePath.c_str());
    ASSERT_EQ(::mkdir(statePath.c_str(), 0700), 0);
    bool windowUp = false;
    boxes.whileShown = [&](const platform::ScriptedMessageBox::Shown&) {
        windowUp = find("Tobrace").second != nullptr;
    };
    program->requestExit();
    EXPECT_EQ(program->run(), standalone::kExitStateNotSaved);
    const auto shown = boxes.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().text.find(statePath), std::string::npos) << shown.back().text;
    EXPECT_TRUE(windowUp);
    EXPECT_EQ(find("Tobrace").second, nullptr);
    boxes.whileShown = nullptr;
    ::rmdir(statePath.c_str());
}

}  // namespace
