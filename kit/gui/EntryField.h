#pragma once
// The entry field of a CTextEdit: the text being typed with its caret and selection. It has no
// window of its own: the text edit draws it over its own rectangle in the frame, and while it is
// open the frame hands it every key press first (with the UTF-8 text the input method made of
// the key), the presses inside its rectangle, and holds the window's keyboard focus for it.
//
// Keys: printable text replaces the selection; Left/Right/Home/End move the caret (with Shift
// they extend the selection); Backspace/Delete remove the selection or one character; Control+A
// selects everything. Return and Enter commit, Tab and Shift+Tab commit and move the focus on,
// Escape closes without commit; the text edit does each of those.
//
// Positions are byte offsets into the UTF-8 text and always fall on character boundaries. The
// text never holds more than kMaxBytes bytes: typed text that does not fit is cut at the last
// character boundary that does.
//
// Threads: the field is edited on the GUI thread. state() and draw() may be called from any
// thread (the OpenGL frame's render thread reads the state for its overlay).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "kit/gui/GuiTypes.h"
#include "kit/vst2/AEffect.h"

class CDrawContext;
class CFrame;
class CTextEdit;

// How the field ends, as its keys ask.
enum class EntryFieldAction {
    Commit,    // Return, Enter
    Next,      // Tab
    Previous,  // Shift+Tab
    Cancel,    // Escape, or the window lost the keyboard focus
};

class EntryField {
public:
    static constexpr std::size_t kMaxBytes = 255;

    // What the overlay draws: the text and the selection [selectionStart, selectionEnd) in bytes;
    // the caret is at caret (selectionStart or selectionEnd; both equal it when nothing is
    // selected).
    struct State {
        std::string text;
        std::size_t selectionStart = 0;
        std::size_t selectionEnd = 0;
        std::size_t caret = 0;
    };

    // Opens the field over owner (a view of frame) with text (cut to kMaxBytes), all of it
    // selected; the frame routes keys to it and its window takes the keyboard focus.
    EntryField(CTextEdit& owner, CFrame& frame, std::string_view text);
    // Leaves the frame; the window gives the keyboard focus back at the frame's next idle.
    ~EntryField();
    EntryField(const EntryField&) = delete;
    EntryField& operator=(const EntryField&) = delete;

    CTextEdit& getOwner() const { return owner_; }

    // -- from the frame ------------------------------------------------------------------------
    // A key press and the text it typed; 1 when the field used it, -1 when not. A key that ends
    // the field is passed to the owner, which closes (and deletes) the field before this returns.
    std::int32_t onKeyDown(const VstKeyCode& key, const std::string& text);
    // A press at where (frame coordinates): inside the field it puts the caret there (Shift
    // extends the selection, a double click selects everything) and answers true.
    bool onMouseDown(const CPoint& where, std::int32_t buttons);
    // The button held since onMouseDown moved to where: the selection follows.
    void onMouseMoved(const CPoint& where);
    // The window lost the keyboard focus: the field closes without commit.
    void focusLost();

    // -- editing (GUI thread) -------------------------------------------------------------------
    // Replaces the selection with utf8: only whole, valid characters that are not control
    // characters are taken, as many as fit.
    void insert(std::string_view utf8);
    // The selection from anchor to caret (cut to the text and moved to character boundaries).
    void setSelection(std::size_t anchor, std::size_t caret);
    void selectAll() { setSelection(0, std::string::npos); }
    // Removes the selection, or with none the character before (backward) or after the caret.
    void erase(bool backward);
    // Caret one character left or right, or to an end; extend keeps the selection's anchor.
    void moveCaret(int direction, bool extend);
    void moveCaretToEnd(bool end, bool extend);

    std::string getText() const;
    State state() const;

    // Draws the field into box (the owner's rectangle, parent coordinates of the context).
    void draw(CDrawContext* context, const CRect& box);

private:
    // The byte offset of the character boundary before / after pos.
    std::size_t previousBoundary(std::size_t pos) const;
    std::size_t nextBoundary(std::size_t pos) const;
    // The boundary whose x position in the drawn text is nearest x (the owner's parent
    // coordinates).
    std::size_t boundaryAt(float x);
    // Where the text starts in box (the owner's rectangle): aligned as the owner says while it
    // fits, else scrolled just enough to show the caret.
    float layout(const CRect& box);
    void changed();

    CTextEdit& owner_;
    CFrame& frame_;
    mutable std::mutex lock_;  // guards text_, anchor_, caret_ against state() readers
    std::string text_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    float scroll_ = 0.0f;  // pixels the text is shifted left to keep the caret in view
};
