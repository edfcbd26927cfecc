#pragma once
// A mix-in for controls that hide the pointer while it drags them and bring it back where the
// drag started. It works on the frame of the view it is mixed into; without a frame (or when the
// class is not a view) it keeps its flags and touches no pointer.

#include <cstdint>

class CFrame;

class nControlMouse {
public:
    // A control destroyed while it hides the pointer shows it again on the frame it hid it on,
    // when that frame is still open, so the pointer never stays hidden for good.
    virtual ~nControlMouse();
    // Whether the pointer hides during drags at all (the editor sets it from a user setting).
    virtual void setHideMouse(bool hide);
    // visible false hides the pointer (saving its position first when keepPosition), true shows
    // it (moving it back to the saved position first when keepPosition). Calls that would not
    // change the state do nothing; so does everything while hideMouse is off, except showing a
    // pointer that was hidden while it was on.
    virtual void setMouseVisible(bool visible, bool keepPosition);
    // The pointer's screen position into savedPosition (unchanged when it cannot be read).
    virtual void saveMousePosition();
    // Moves the pointer to savedPosition.
    virtual void restoreMousePosition();
    // Shows the pointer once, or hides it until the frame's display count is below 0.
    virtual void showCursor(bool show);
    // Moves the saved position by (dx, dy) screen pixels.
    virtual void offsetSavedMousePosition(float dx, float dy);

    bool getHideMouse() const { return hideMouse; }
    bool isCursorHidden() const { return cursorHidden; }
    struct ScreenPoint {
        std::int32_t x = 0;
        std::int32_t y = 0;
    };
    const ScreenPoint& getSavedPosition() const { return savedPosition; }

protected:
    // The frame of the view this is mixed into, or nullptr.
    CFrame* mouseFrame() const;

    bool hideMouse = false;
    bool cursorHidden = false;
    ScreenPoint savedPosition;

private:
    CFrame* hiddenOn = nullptr;  // the frame whose pointer this hid, while hidden
};
