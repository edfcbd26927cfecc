#pragma once
// The standalone program: the main window with its menu bar and the editor's child window, the
// accelerators, the About and MIDI Setup dialogs, and the host object that runs the plug. One
// object per process, on the main thread, which runs the program's loop: window events, the
// plug's 10 ms instance timer (model tick, editor idle, alerts as the kit's warning boxes), the
// host's ports-changed wake and, in runStandaloneProgram, the ending signals.
//
// Order of things: start() checks the display, starts the host (plug, state, ports, clock),
// makes the main window for the editor's size and opens the editor in its child window. run()
// runs the loop until File/Exit, the window's close button or a signal, then finish() ends in
// order: dialogs, editor, host (clock joined, state saved, plug closed), ports, windows.

#include <atomic>
#include <memory>
#include <string>

#include "platform/EndingSignals.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "standalone/ProductDescription.h"
#include "standalone/StandaloneMIDI.h"

class CBitmap;
class CFrame;

namespace standalone {

class MenuBar;
class ProgramDialog;

// What the program answers to its caller (the process's exit code).
enum ProgramExit : int {
    kExitOk = 0,
    kExitNoDisplay = 1,
    kExitNoPlug = int(StartResult::NoPlug),
    kExitNoClock = int(StartResult::NoClock),
    kExitNoWindow = 4,
    kExitStateNotSaved = 5,
};

class StandaloneProgram {
public:
    StandaloneProgram(const ProductDescription& product, StandaloneMIDI::Options options);
    ~StandaloneProgram();
    StandaloneProgram(const StandaloneProgram&) = delete;
    StandaloneProgram& operator=(const StandaloneProgram&) = delete;

    // kExitOk when the program runs; otherwise it has shown why (a warning box, or standard error
    // without a display) and ended what it had started.
    int start();
    // Runs the loop until an exit is asked for, then finish(). Answers the exit code.
    int run();
    // Ends everything in order (once); answers kExitStateNotSaved when the state file could not
    // be written (a warning box said so before the window went), else kExitOk.
    int finish();

    // The menu and accelerator commands: About, Exit, MIDI Setup.
    void command(int command);
    // File/Exit's work: the loop ends and finish() follows. Any thread, signal-safe callers
    // excepted (they wake the loop through a descriptor).
    void requestExit();
    bool exitRequested() const { return exitRequested_.load(); }

    platform::EventLoop& loop() { return loop_; }
    StandaloneMIDI& host() { return *host_; }
    CFrame* mainFrame() const { return frame_.get(); }
    MenuBar* menuBar() const { return menuBar_; }
    platform::Window* editorWindow() const { return editorWindow_.get(); }
    // The open dialog, or null.
    ProgramDialog* dialog() const { return dialog_.get(); }
    int dialogKind() const { return dialogKind_; }  // its command, 0 for none
    // Refills an open MIDI Setup dialog's lists from the host's port lists.
    void refillMidiSetup();
    // The window-size request of the plug: carried out on the loop's next timer round.
    void requestResize() { resizeRequested_.store(true); }
    // Fits the main window to the editor's rectangle now (main thread).
    void resizeToEditor();

private:
    bool openMainWindow(int editorWidth, int editorHeight, const platform::WindowRect& screen);
    void handleMainEvent(const platform::WindowEvent& event, bool fromEditor);
    // Key presses of the main window and the editor's window, before any view sees them; true
    // when the press was used.
    bool dispatchKey(const platform::WindowEvent& event);
    void openDialog(int command);
    void closeDialog();
    void timerRound();
    void showStartError(const std::string& caption, const std::string& text);

    const ProductDescription& product_;
    platform::EventLoop loop_;
    std::unique_ptr<StandaloneMIDI> host_;
    std::unique_ptr<CFrame> frame_;
    MenuBar* menuBar_ = nullptr;  // owned by the frame
    std::unique_ptr<platform::Window> editorWindow_;
    // What the empty editor area shows, made at its first exposure (an open editor covers the
    // area, and then none comes) at the area's size.
    std::unique_ptr<CBitmap> editorPicture_;
    int editorAreaWidth_ = 0;
    int editorAreaHeight_ = 0;
    CBitmap* editorPicture();
    platform::WindowParent editorParent_;
    bool editorOpen_ = false;
    std::function<void(const platform::WindowEvent&)> frameHandler_;
    std::unique_ptr<ProgramDialog> dialog_;
    int dialogKind_ = 0;
    bool dialogEnded_ = false;
    platform::RunLoop::TimerId timer_ = 0;
    bool portsWatched_ = false;
    std::atomic<bool> resizeRequested_{false};
    std::atomic<bool> exitRequested_{false};
    bool started_ = false;
    bool finished_ = false;
    int exitCode_ = kExitOk;
};

// The ending signals (SIGINT, SIGTERM, SIGHUP) end the program as File/Exit does, state saved.
// `signals` takes them over, blocked in every thread. The program's loop watches it, and so
// do the kit's modal loops (a warning box, a pop-up menu, the file dialog): a session manager or
// a shutdown does not wait for the user to close one. Once a signal came, an open box closes at
// its next round and any later one (the ending's own) closes at once, its text going to standard
// error. unwatchEndingSignals undoes it before the program goes.
void watchEndingSignals(StandaloneProgram& program, platform::EndingSignals& signals);
void unwatchEndingSignals(StandaloneProgram& program, platform::EndingSignals& signals);

// main's body: blocks SIGINT, SIGTERM and SIGHUP (they end the program as File/Exit does, on the
// loop), starts, runs and finishes the program with the system's MIDI ports and settings.
int runStandaloneProgram(const ProductDescription& product);

}  // namespace standalone
