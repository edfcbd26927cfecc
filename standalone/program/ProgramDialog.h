#pragma once
// A modal dialog of the program: a top-level kit frame built from a dialog resource, transient
// for the main window and centred over it. It runs on the program's loop like every other
// window, so the loop's timers go on while it is open; the program keeps the main window's input
// away meanwhile. Return, Enter and Escape, the default button and the window's close button end
// it; `onEnd` then hears the id it ended with (OK or Cancel). The owner destroys the dialog
// later, never from inside onEnd.

#include <functional>
#include <memory>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "standalone/program/DialogUnits.h"
#include "standalone/program/ProgramResources.h"

class CFrame;
class CView;

namespace standalone {

class PortListView;

class ProgramDialog {
public:
    // Opens the dialog's window on the display; `owner` is the main window (0: none), whose
    // rectangle on the screen centres it. isOpen() tells whether the window came.
    ProgramDialog(const DialogResource& resource, platform::RunLoop* loop, unsigned long owner,
                  const platform::WindowRect& ownerRect);
    ~ProgramDialog();
    ProgramDialog(const ProgramDialog&) = delete;
    ProgramDialog& operator=(const ProgramDialog&) = delete;

    bool isOpen() const;
    // The id it ended with, or 0 while it runs.
    int result() const { return result_; }
    void end(int id);
    std::function<void(int id)> onEnd;

    CFrame* frame() const { return frame_.get(); }
    unsigned long windowId() const;
    // The port list with this id, or null.
    PortListView* portList(int id) const;
    // Redraws what changed and shows it.
    void idle();
    // Brings the window up and gives it the keyboard (a press on the main window meanwhile).
    void raise();

private:
    void handle(const platform::WindowEvent& event);

    std::unique_ptr<CFrame> frame_;
    std::vector<std::pair<int, PortListView*>> lists_;  // owned by the frame
    int result_ = 0;
    bool focusTaken_ = false;
    std::function<void(const platform::WindowEvent&)> frameHandler_;
};

}  // namespace standalone
