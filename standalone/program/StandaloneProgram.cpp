/*
 * Runs a plug as a desktop program: start() loads it and opens a main window with a menu bar above
 * the editor's area, run() turns the event loop, and finish() takes everything down. Events of the
 * main window and of the editor's child window meet in handleMainEvent(), which applies the modal
 * rule and the menu keys before passing anything on. Work that must not happen inside a callback,
 * such as destroying an ended dialog or resizing, is left as a flag for timerRound(). start() must
 * succeed before run() does anything, and finish() does its work once however often it is called.
 */
#include "standalone/program/StandaloneProgram.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/Alerts.h"
#include "core/PlugInstanceList.h"
#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/KitMessageBox.h"
#include "kit/vst2/AudioEffect.h"
#include "platform/MessageBox.h"
#include "platform/ModalEnd.h"
#include "standalone/program/DialogControls.h"
#include "standalone/program/MenuBar.h"
#include "standalone/program/PortListView.h"
#include "standalone/program/ProgramDialog.h"
#include "standalone/program/ProgramResources.h"
#include "standalone/program/WindowSizing.h"

namespace standalone {

namespace {

// The client area when the plug has no editor rectangle to give.
constexpr int kNoEditorWidth = 400;
constexpr int kNoEditorHeight = 300;
// The program's own timer: deferred work (dialog ends, resizes), dispatch and repaint.
constexpr std::uint32_t kProgramTimerMs = 10;

// The events an open dialog keeps from the main window. Exposure and closing are not among them,
// so the window still repaints and can still be closed.
bool isInputEvent(platform::WindowEventType type) {
    using T = platform::WindowEventType;
    switch (type) {
        case T::ButtonDown:
        case T::ButtonUp:
        case T::Motion:
        case T::Enter:
        case T::Leave:
        case T::Wheel:
        case T::KeyDown:
        case T::KeyUp:
            return true;
        default:
            return false;
    }
}

// The names the host reports come first; the product's own title is used when both are empty.
std::string caption(const StandaloneMIDI& host, const ProductDescription& product) {
    if (!host.vendorName().empty() || !host.productName().empty())
        return host.vendorName() + " " + host.productName();
    return std::string(product.title);
}

}  // namespace

StandaloneProgram::StandaloneProgram(const ProductDescription& product,
                                     StandaloneMIDI::Options options)
    : product_(product), host_(std::make_unique<StandaloneMIDI>(product, std::move(options))) {}

StandaloneProgram::~StandaloneProgram() {
    // Covers a program that was started but never run; after run() this call returns at once.
    finish();
}

void StandaloneProgram::showStartError(const std::string& captionText, const std::string& text) {
    // Before the main window exists (or after it went) the kit's box opens a connection of its
    // own; a box host someone installed (a test's) stays.
    platform::MessageBoxHost& previous = platform::messageBoxHost();
    // The standard-error box is recognised by its type, since it is the one to be replaced by a
    // visible box. The host in use before is put back at the end, by passing null if it was the
    // standard-error box.
    const bool standardError = dynamic_cast<platform::StderrMessageBox*>(&previous) != nullptr;
    platform::MessageBoxHost& box = standardError ? KitMessageBox::instance() : previous;
    platform::setMessageBoxHost(&box);
    // An empty text shows just the alerts already queued, which is how a failed init() is
    // reported.
    if (!text.empty()) box.showWarning(captionText, text);
    Alerts::instance().showPending();
    platform::setMessageBoxHost(standardError ? nullptr : &previous);
}

int StandaloneProgram::start() {
    // A second call after a successful start changes nothing.
    if (started_) return kExitOk;
    // Outlives the probe below, whose connection closes at the end of its block; the main window
    // is centred with this rectangle.
    platform::WindowRect screen;
    {
        // Without a display there is nothing to show the program in: say so and stop.
        std::unique_ptr<platform::WindowConnection> probe = platform::openWindowConnection();
        if (!probe) {
            const char* display = std::getenv("DISPLAY");
            std::fprintf(stderr,
                         "%.*s: no X display could be opened (DISPLAY=\"%s\"); the "
                         "program needs a graphical desktop.\n",
                         int(product_.programName.size()), product_.programName.data(),
                         display ? display : "");
            finished_ = true;
            return kExitNoDisplay;
        }
        screen = probe->screen();
    }

    // The plug's 10 ms timer runs on this loop, editor idle and alerts included.
    setInstanceTimerLoop(&loop_, true);
    host_->setSizeWindowCallback([this](AEffect*) { requestResize(); });
    const StartResult result = host_->init();
    // The failure paths from here on undo what was set up so far and set finished_, so the
    // destructor's finish() does not take it down a second time. The host's result becomes the
    // exit code.
    if (result != StartResult::Running) {
        showStartError(std::string(StandaloneMIDI::kNoPlugCaption), {});
        host_->closePorts();
        setInstanceTimerLoop(nullptr, false);
        finished_ = true;
        return int(result);
    }

    int width = kNoEditorWidth;
    int height = kNoEditorHeight;
    bool hasEditor = false;
    if (AEffect* effect = host_->effect()) {
        // The plug answers with a pointer to a rectangle of its own, so nothing is freed here. A
        // refusal, a null pointer or an empty size keeps the default area and leaves the editor
        // unopened.
        ERect* rect = nullptr;
        if (effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f) && rect &&
            rect->right > 0 && rect->bottom > 0) {
            // The rectangle's left and top count as 0.
            width = rect->right;
            height = rect->bottom;
            hasEditor = true;
        }
    }
    if (!openMainWindow(width, height, screen)) {
        showStartError(caption(*host_, product_), "Error: could not create the main window.");
        host_->shutdown();
        host_->closePorts();
        setInstanceTimerLoop(nullptr, false);
        finished_ = true;
        return kExitNoWindow;
    }
    // The editor can be opened only now, because it needs the id of the child window that
    // openMainWindow() made.
    if (hasEditor) {
        AEffect* effect = host_->effect();
        // A member and not a local, so the address given to the plug stays valid after start()
        // returns.
        editorParent_.window = editorWindow_->id();
        editorParent_.loop = &loop_;
        effect->dispatcher(effect, effEditOpen, 0, 0, &editorParent_, 0.0f);
        editorOpen_ = true;
    }
    // A negative descriptor means there is nothing to watch. portsWatched_ records whether the
    // watch was accepted, so that finish() removes just what was added.
    if (host_->portsChangedFd() >= 0) {
        portsWatched_ = loop_.watchFd(host_->portsChangedFd(), [this] {
            if (host_->takePortsChanged()) refillMidiSetup();
        });
    }
    timer_ = loop_.addTimer(kProgramTimerMs, [this] { timerRound(); });
    frame_->idle();
    // Set last: run() does not enter the loop without it.
    started_ = true;
    return kExitOk;
}

bool StandaloneProgram::openMainWindow(int editorWidth, int editorHeight,
                                       const platform::WindowRect& screen) {
    // The menu bar's height is added on top of the editor's: an editor of 600 x 400 gives a window
    // of 600 x 420.
    const int width = editorWidth;
    const int height = editorHeight + MenuBar::kHeight;
    platform::WindowParent parent;
    parent.loop = &loop_;
    // Centred on the screen, as a window of default position comes up.
    if (screen.width > 0 && screen.height > 0) {
        // On a screen 1920 wide starting at 0, a window 600 wide goes to (1920 - 600) / 2 = 660. A
        // window larger than the screen starts at 0 instead of a negative position.
        parent.x = std::max(0, screen.x + (screen.width - width) / 2);
        parent.y = std::max(0, screen.y + (screen.height - height) / 2);
    }
    parent.title = std::string(product_.title);
    parent.resourceName = std::string(product_.programName);
    parent.resourceClass = std::string(product_.windowClass);
    frame_ = std::make_unique<CFrame>(CRect(0, 0, float(width), float(height)), &parent, nullptr);
    // The frame object exists even if its window could not be opened, so it is dropped to leave
    // frame_ null for the later checks.
    if (!frame_->isOpen()) {
        frame_.reset();
        return false;
    }
    frame_->setBackgroundColor(kFaceColour);
    // The frame owns the bar once it is added; menuBar_ is a plain pointer and must be cleared
    // whenever the frame goes.
    menuBar_ = new MenuBar(CRect(0, 0, float(width), float(MenuBar::kHeight)), mainMenuResource());
    menuBar_->onCommand = [this](int c) { command(c); };
    frame_->addView(menuBar_);

    platform::WindowConnection& connection = *frame_->getConnection();
    platform::Window& window = *frame_->getWindow();
    platform::WindowOptions options;
    options.parent = window.id();
    // Relative to the main window, so the editor's area begins right under the menu bar.
    options.rect = {0, MenuBar::kHeight, editorWidth, editorHeight};
    editorWindow_ = connection.createWindow(options);
    if (!editorWindow_) {
        menuBar_ = nullptr;
        frame_.reset();
        return false;
    }
    editorAreaWidth_ = editorWidth;
    editorAreaHeight_ = editorHeight;
    // Both windows share one handler, and the flag tells it which of them an event came from.
    editorWindow_->onEvent = [this](const platform::WindowEvent& e) { handleMainEvent(e, true); };
    editorWindow_->show();

    // The accelerators and the menus' keys come to the program also while the keyboard is in a
    // window of another connection inside the main window (an editor's own).
    window.grabKey('?', platform::kWindowAlt);
    window.grabKey('/', platform::kWindowAlt);
    // A title without a key reports 0 and gets no grab. With the program's menus the grabbed
    // letters are f, o and h.
    for (std::size_t i = 0; i < menuBar_->menuCount(); ++i)
        if (const std::uint32_t key = menuBar_->titleKey(i))
            window.grabKey(key, platform::kWindowAlt);

    // Every key press and the close button reach the program before the frame's views.
    frameHandler_ = window.onEvent;
    window.onEvent = [this](const platform::WindowEvent& e) { handleMainEvent(e, false); };

    return true;
}

void StandaloneProgram::handleMainEvent(const platform::WindowEvent& event, bool fromEditor) {
    using T = platform::WindowEventType;
    // Tested before the dialog rule, so the program can be closed while a dialog is open.
    if (event.type == T::Close && !fromEditor) {
        requestExit();
        return;
    }
    // A button or key press also brings the dialog forward; moves, releases and wheel turns are
    // just dropped.
    if (dialog_ && isInputEvent(event.type)) {
        // Modal: the main window takes no input while a dialog is open.
        if (event.type == T::ButtonDown || event.type == T::KeyDown) dialog_->raise();
        return;
    }
    // Keys are tried for both windows, so the menus open from the editor's area too.
    if (event.type == T::KeyDown && dispatchKey(event)) return;
    if (fromEditor) {
        // Repaints the exposed rectangle of the editor's area from the background picture. Nothing
        // from the child window goes on to the frame's handler.
        if (event.type == T::Expose && editorWindow_) {
            if (CBitmap* picture = editorPicture()) {
                const platform::WindowRect& r = event.rect;
                editorWindow_->present(picture->getPixels(), picture->getWidth(),
                                       picture->getHeight(), picture->getStride(), {r});
            }
        }
        return;
    }
    if (frameHandler_) frameHandler_(event);
}

bool StandaloneProgram::dispatchKey(const platform::WindowEvent& event) {
    // Tried before the menu letters, so an accelerator wins over a title with the same key.
    if (isAboutAccelerator(event)) {
        command(kCommandAbout);
        return true;
    }
    // Alt has to come without Control or Super, so key combinations with those are left to the
    // views.
    const std::int32_t others = platform::kWindowControl | platform::kWindowSuper;
    if ((event.buttons & platform::kWindowAlt) != 0 && (event.buttons & others) == 0 &&
        event.virtualKey == 0 && event.character != 0 && menuBar_) {
        for (std::size_t i = 0; i < menuBar_->menuCount(); ++i) {
            std::uint32_t c = event.character;
            // titleKey() gives lower-case letters, so the typed one is folded to match: Alt with
            // 'F' or 'f' finds the same menu.
            if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
            if (menuBar_->titleKey(i) == c) {
                menuBar_->openMenu(i);
                // The key counts as used even if the menu closes without a choice, so it is not
                // handed on as well.
                return true;
            }
        }
    }
    return false;
}

void StandaloneProgram::command(int command) {
    // Commands from the menu bar and from the keyboard meet here; an unknown number is ignored.
    switch (command) {
        case kCommandAbout:
        case kCommandMidiSetup:
            openDialog(command);
            break;
        case kCommandExit:
            requestExit();
            break;
        default:
            break;
    }
}

void StandaloneProgram::requestExit() {
    // The flag is set before the loop is told to quit. run() tests it before each round, so a
    // request made before the loop starts turning still ends the program.
    exitRequested_.store(true);
    loop_.quit();
}

void StandaloneProgram::openDialog(int kind) {
    // One dialog at a time, and none once the main window is gone or finish() has begun.
    if (dialog_ || !frame_ || finished_) return;
    const DialogResource resource =
        kind == kCommandAbout ? aboutDialogResource(product_) : midiSetupDialogResource(product_);
    platform::Window* main = frame_->getWindow();
    auto dialog =
        std::make_unique<ProgramDialog>(resource, &loop_, main ? main->id() : 0,
                                        main ? main->screenRect() : platform::WindowRect{});
    // The dialog is still a local here, so a window that did not open is destroyed on return and
    // the program's state is unchanged.
    if (!dialog->isOpen()) return;
    dialogEnded_ = false;
    // Called from inside the dialog's own end(), so destroying it here would pull it away under
    // its running code. The flag lets timerRound() do it later.
    dialog->onEnd = [this](int) { dialogEnded_ = true; };
    dialog_ = std::move(dialog);
    dialogKind_ = kind;
    if (kind == kCommandMidiSetup) {
        // Each handler keeps its own copy of isInput, which tells the host whether the press came
        // from the input list or the output list.
        for (const bool isInput : {true, false}) {
            PortListView* list = dialog_->portList(isInput ? kIdInputList : kIdOutputList);
            if (!list) continue;
            list->onToggle = [this, isInput](std::int32_t index, const std::string& name,
                                             bool enable) {
                host_->requestPort(isInput, index, name, enable);
            };
        }
        refillMidiSetup();
        // While the dialog is up the host compares the port names too, and refills it at once
        // with the system's list as it is now.
        host_->setPortListShown(true);
    }
}

void StandaloneProgram::refillMidiSetup() {
    // A change of ports can arrive at any time, so this does nothing unless the MIDI dialog is the
    // one open.
    if (!dialog_ || dialogKind_ != kCommandMidiSetup) return;
    for (const bool isInput : {true, false})
        if (PortListView* list = dialog_->portList(isInput ? kIdInputList : kIdOutputList))
            list->setEntries(host_->portList(isInput));
    dialog_->idle();
}

void StandaloneProgram::closeDialog() {
    // The host is told before the views go. finish() calls this without knowing whether a dialog
    // exists: with none, dialogKind_ is 0 and the reset has no effect.
    if (dialogKind_ == kCommandMidiSetup && host_) host_->setPortListShown(false);
    dialog_.reset();
    dialogKind_ = 0;
    dialogEnded_ = false;
}

void StandaloneProgram::resizeToEditor() {
    AEffect* effect = host_ ? host_->effect() : nullptr;
    if (!effect || !frame_ || !editorWindow_) return;
    ERect* rect = nullptr;
    if (!effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f) || !rect) return;
    const int width = rect->right;
    const int height = rect->bottom;
    MainWindowParts parts{frame_.get(), editorWindow_.get(), MenuBar::kHeight};
    const platform::WindowRect done = fitMainWindowToEditor(parts, width, height);
    // An empty result means the window was not fitted, so the bar and the recorded size stay as
    // they were.
    if (done.width <= 0) return;
    menuBar_->setViewSize(CRect(0, 0, float(width), float(MenuBar::kHeight)));
    // These are recorded after the resize; editorPicture() compares them with its cached bitmap
    // and builds a new one on the next exposure.
    editorAreaWidth_ = width;
    editorAreaHeight_ = height;
}

CBitmap* StandaloneProgram::editorPicture() {
    // Reuses the picture while its size still matches the editor's area, so repeated exposures do
    // not allocate.
    if (editorPicture_ && editorPicture_->getWidth() == editorAreaWidth_ &&
        editorPicture_->getHeight() == editorAreaHeight_)
        return editorPicture_.get();
    editorPicture_ = std::make_unique<CBitmap>(editorAreaWidth_, editorAreaHeight_);
    editorPicture_->setNoAlpha(true);
    // A bitmap without pixels is dropped, so that the next call tries again; the caller skips
    // painting on null.
    if (!editorPicture_->hasPixels()) {
        editorPicture_.reset();
        return nullptr;
    }
    CDrawContext context(editorPicture_.get());
    context.setFillColor(kFaceColour);
    context.fillRect(CRect(0, 0, float(editorAreaWidth_), float(editorAreaHeight_)));
    return editorPicture_.get();
}

void StandaloneProgram::timerRound() {
    if (dialogEnded_) closeDialog();
    // Reads and clears the flag in one step before the work, so a request made during the resize
    // is kept for the next round.
    if (resizeRequested_.exchange(false)) resizeToEditor();
    // Events the window system's library read while it waited for a reply sit in its queue
    // with nothing left on the descriptor: deliver them here.
    if (dialog_ && dialog_->frame() && dialog_->frame()->getConnection())
        dialog_->frame()->getConnection()->dispatch();
    // Tested again because delivering the dialog's events may just have ended it, and an ended
    // dialog should go before the idle calls.
    if (dialogEnded_) closeDialog();
    if (dialog_) dialog_->idle();
    if (frame_ && frame_->getConnection()) {
        frame_->getConnection()->dispatch();
        frame_->idle();
    }
}

int StandaloneProgram::run() {
    // After a failed start there is no loop to turn; if start() was never called the result is
    // kExitOk.
    if (!started_) return finished_ ? exitCode_ : kExitOk;
    // Ends when an exit was requested or when the loop itself reports that it should stop.
    while (!exitRequested_.load() && loop_.runOnce(-1)) {
    }
    return finish();
}

int StandaloneProgram::finish() {
    if (finished_) return exitCode_;
    // Set at the beginning, so a call that comes in during the teardown, or later from the
    // destructor, returns the stored code.
    finished_ = true;
    // The timer goes first, so that timerRound() cannot run against objects that are being taken
    // down.
    if (timer_) loop_.removeTimer(timer_);
    timer_ = 0;
    closeDialog();
    // The descriptor belongs to the host, so the watch ends before closePorts() is called.
    if (portsWatched_) loop_.unwatchFd(host_->portsChangedFd());
    portsWatched_ = false;
    // The editor goes first, while its window and the plug are still there.
    if (editorOpen_) {
        if (AudioEffect* plug = host_->plug())
            if (AEffEditor* editor = plug->getEditor()) editor->close();
        editorOpen_ = false;
    }
    // Clock joined, state saved, plug closed; a state that could not be saved is said while the
    // window is still up (the host queued the alert).
    if (!host_->shutdown()) exitCode_ = kExitStateNotSaved;
    // With the main window up the alerts use the message box in place; without it showStartError()
    // provides one.
    if (Alerts::instance().pendingCount() > 0) {
        if (frame_)
            Alerts::instance().showPending();
        else
            showStartError(caption(*host_, product_), {});
    }
    host_->closePorts();
    setInstanceTimerLoop(nullptr, false);
    // The editor's window is a child made on the frame's connection, so it goes before the frame.
    editorWindow_.reset();
    menuBar_ = nullptr;
    frame_.reset();
    return exitCode_;
}

void watchEndingSignals(StandaloneProgram& program, platform::EndingSignals& signals) {
    if (signals.handle() == platform::kNoWaitHandle) return;
    // Shared by the copies of take held by the loop and by the modal check. Whichever copy
    // consumes the signal, the other still learns that it came.
    auto signalled = std::make_shared<std::atomic<bool>>(false);
    // Takes what arrived; true once any ending signal has.
    const auto take = [&program, &signals, signalled] {
        if (signals.take()) {
            signalled->store(true);
            program.requestExit();
        }
        return signalled->load();
    };
    // The loop covers normal running, and the modal check below covers a message box that runs a
    // loop of its own. Both hold references to program and signals, so unwatchEndingSignals() must
    // run before either is destroyed.
    program.loop().watchFd(signals.handle(), [take] { take(); });
    platform::setModalEndCheck(take);
}

void unwatchEndingSignals(StandaloneProgram& program, platform::EndingSignals& signals) {
    if (signals.handle() == platform::kNoWaitHandle) return;
    platform::setModalEndCheck({});
    program.loop().unwatchFd(signals.handle());
}

int runStandaloneProgram(const ProductDescription& product) {
    // Taken over before any thread starts.
    platform::EndingSignals signals;

    int code = kExitOk;
    {
        // The inner block destroys the program, and with it the plug and its windows, before the
        // shared timer is shut down. The signals object is declared outside and so outlives the
        // program that watches it.
        StandaloneProgram program(product, StandaloneMIDI::Options{});
        code = program.start();
        if (code == kExitOk) {
            watchEndingSignals(program, signals);
            code = program.run();
            unwatchEndingSignals(program, signals);
        }
    }
    shutdownInstanceTimer();
    return code;
}

}  // namespace standalone
