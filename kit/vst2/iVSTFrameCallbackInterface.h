#pragma once
// How a frame tells its owner (the editor) about presses on controls, resizes, focus loss and
// the editor's end. Kinds of onFrameEvent: 0 a press on the control whose tag is value (a non-zero
// answer consumes it), 1 the frame was resized, 2 the editor is being destroyed, 3 the frame lost
// the keyboard focus.

class iVSTFrameCallbackInterface {
public:
    virtual ~iVSTFrameCallbackInterface() = default;
    // The tag of the control at (x, y) in frame coordinates; tag is left alone when there is none.
    virtual void findParameter(int /*x*/, int /*y*/, int& tag) { tag = -1; }
    virtual int onFrameEvent(int kind, int value) = 0;
};
