#pragma once
// A text the user can type into. It wants the frame's focus; taking it opens the entry field
// (EntryField) over the control with its text, all selected, and losing it closes the field.
//
// Open and close:
// - A left press opens the field inside an edit gesture (beginEdit). A field opened otherwise
//   (the frame's focus moved here by Tab, or takeFocus called) begins a gesture itself unless
//   one is open; closing the field ends it with one endEdit.
// - beginEdit moves the frame's focus here without opening the field (a subclass that drags its
//   value keeps the focus without an entry); takeFocus afterwards opens it.
// - Return and Enter set the commit flag and clear the frame's focus; Tab and Shift+Tab set it
//   and move the focus to the next or previous view that wants it (clearing it when there is
//   none); Escape clears the focus without commit. Losing the focus any other way (a press
//   elsewhere, the window losing the keyboard focus, the view hidden or leaving the tree) closes
//   the field without commit.
// - Closing with the commit flag set makes the typed text the control's text and, when it
//   changed, tells the listener (valueChanged, inside the gesture). The flag stays as the field
//   ended until the next field opens, so a subclass's looseFocus reads it after the kit closed
//   the field; subclasses may also set or clear it themselves.
//
// Drawing: while the field is open the control draws the field (its background in the back
// colour, the frame unless kNoFrame, the selection, the text in the font colour, the caret)
// instead of its face. With setEntryFieldDrawsItself(false) (process-wide) an open field draws
// nothing, so a frame that paints the field itself (the OpenGL frame's overlay) reads
// getEntryFieldState and paints it over the control.

#include <atomic>
#include <memory>
#include <mutex>

#include "kit/gui/CParamDisplay.h"
#include "kit/gui/EntryField.h"

class CTextEdit : public CParamDisplay {
public:
    CTextEdit(const CRect& size, CControlListener* listener, std::int32_t tag,
              const char* text = nullptr, CBitmap* background = nullptr, std::int32_t style = 0);
    ~CTextEdit() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    void takeFocus() override;
    void looseFocus() override;
    bool removed(CView* parent) override;
    // Hiding the control closes an open field without commit.
    void setVisible(bool value) override;
    void beginEdit() override;
    void endEdit() override;
    bool isTypeOf(const char* name) const override;

    // -- the entry field -----------------------------------------------------------------------
    // GUI thread.
    bool isEntryFieldOpen() const { return field_ != nullptr; }
    // The open field (GUI thread), or null.
    EntryField* getEntryField() const { return field_.get(); }
    // The open field's text and selection, from any thread; false when no field is open.
    bool getEntryFieldState(EntryField::State& state) const;
    // The commit flag: set when the entry ended (or is ending) with Return, Enter or Tab.
    bool getEntryCommitted() const { return entryCommitted_; }
    void setEntryCommitted(bool value) { entryCommitted_ = value; }
    // What the field's ending keys do (called by the field).
    void entryFieldAction(EntryFieldAction action);

    // Whether open entry fields draw themselves (process-wide; default true). The OpenGL frame
    // switches it off and paints the field in its overlay.
    static void setEntryFieldDrawsItself(bool value);
    static bool entryFieldDrawsItself();

protected:
    // Closes the open field: the typed text becomes the control's text when the commit flag is
    // set, the listener hears of a changed text, the gesture ends.
    void closeEntryField();

    bool entryCommitted_ = false;

private:
    std::unique_ptr<EntryField> field_;
    mutable std::mutex fieldLock_;  // guards field_ against getEntryFieldState readers
    int editDepth_ = 0;             // beginEdit calls not yet ended
    bool inBeginEdit_ = false;      // beginEdit is moving the frame's focus here
    static std::atomic<bool> drawsItself_;
};
