#pragma once
// The in-process drag behind CFrame::doDrag. A drag never leaves the process: its targets are
// this process's open frames under the pointer whose drop is active (setDropActive); nothing is
// offered to or taken from other programs.
//
// Where the pointer goes during a drag comes from a DragTracker. The default one follows the
// real pointer through the source frame's window (pointer and keyboard grab, the image in an
// override-redirect window); tests install a ScriptedDragTracker that plays a list of steps.
// CFrame::doDrag turns the steps into onDragEnter/onDragMove/onDragLeave/onDrop calls on the
// target frames, so both trackers share one delivery rule.

#include "kit/gui/GuiTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CBitmap;
class CFrame;

// One thing the pointer did during a drag. Positions are screen coordinates.
struct DragStep {
    enum class Kind {
        Move,    // the pointer moved (buttons: the kit word with the buttons held)
        Drop,    // the button was released here (buttons: the modifiers at the release)
        Cancel,  // Escape, or the drag lost its pointer: nothing is dropped
    };
    Kind kind = Kind::Move;
    int x = 0;
    int y = 0;
    std::int32_t buttons = 0;
};

class DragTracker {
public:
    virtual ~DragTracker() = default;
    // Starts following the pointer for a drag from source, showing image (may be null or
    // without pixels) with its top-left corner at the pointer plus offset. While the source
    // frame has a drag view (CFrame::setDragView), offset is as that view gives it: the corner
    // from the pointer less the origin of the view's own coordinates in the frame (a container's
    // top-left corner, another view's parent's origin). False when the drag cannot run (no
    // window, grab refused); then next() and end() are not called.
    virtual bool begin(CFrame& source, CBitmap* image, const CPoint& offset) = 0;
    // Waits for the pointer's next step (running the source frame's modal rounds meanwhile).
    virtual DragStep next() = 0;
    // Gives the pointer and keyboard back and hides the image.
    virtual void end() = 0;
};

using DragTrackerFactory = std::function<std::unique_ptr<DragTracker>()>;
// What doDrag follows the pointer with; an empty factory restores the window tracker.
void setDragTrackerFactory(DragTrackerFactory factory);
std::unique_ptr<DragTracker> makeDragTracker();

// Follows the real pointer through the source frame's window connection: grabs the pointer
// (and the keyboard, for Escape) on the source frame's window, whose events then carry every
// position in its coordinates; the image in an override-redirect window on the same connection.
class WindowDragTracker final : public DragTracker {
public:
    WindowDragTracker();
    ~WindowDragTracker() override;
    bool begin(CFrame& source, CBitmap* image, const CPoint& offset) override;
    DragStep next() override;
    void end() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A drag script and what the scripted tracker saw of the drag that played it.
struct ScriptedDrag {
    std::vector<DragStep> steps;
    bool refuse = false;  // begin answers false

    // Filled while the drag runs.
    int begins = 0;
    int ends = 0;
    std::size_t played = 0;  // steps handed out
    CFrame* source = nullptr;
    CBitmap* image = nullptr;
    CPoint offset;
    // Called with each step just before doDrag delivers it (e.g. to read the frames' state).
    std::function<void(const DragStep&)> beforeStep;

    // Steps over a frame's point (frame coordinates) at the frame's screen position.
    static DragStep moveOver(const CFrame& frame, const CPoint& where,
                             std::int32_t buttons = kLButton);
    static DragStep dropOver(const CFrame& frame, const CPoint& where, std::int32_t modifiers = 0);
    static DragStep escape();
};

// Plays a ScriptedDrag's steps; after the last one it answers Cancel, so a short script never
// leaves a drag running.
class ScriptedDragTracker final : public DragTracker {
public:
    explicit ScriptedDragTracker(std::shared_ptr<ScriptedDrag> script)
        : script_(std::move(script)) {}
    bool begin(CFrame& source, CBitmap* image, const CPoint& offset) override;
    DragStep next() override;
    void end() override;

private:
    std::shared_ptr<ScriptedDrag> script_;
};

// While a drag runs: its pointer (screen coordinates) and button word, which every frame
// reports as its current mouse location and buttons. False when no drag runs. Any thread.
bool currentDragPointer(int& x, int& y, std::int32_t& buttons);
