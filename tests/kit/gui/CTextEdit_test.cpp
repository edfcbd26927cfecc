/*
 * Drives text edits with presses, keys and window events, then reads back the field's state, the
 * control's text, the listener's counts and drawn pixels. In the fixture, click and press call the
 * frame directly, while windowEvent goes through the frame's window event handling. A press on an
 * edit opens an entry field with its own text and selection; the control's text stays as it was
 * until Return, Enter or Tab commits, and the other endings drop what was typed. Begin and end
 * calls must balance however the field closes. The window test replaces the global clock and
 * connection factory, and resets them after its frame is gone.
 */
#include "kit/gui/CTextEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CTextLabel.h"
#include "kit/gui/EntryField.h"
#include "platform/Clock.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"

namespace {

struct Recorder : CControlListener {
    std::vector<std::string> changes;  // the control's text at each valueChanged
    int begins = 0;
    int ends = 0;
    void valueChanged(CControl* control) override {
        // The cast is unchecked, so a recorder may listen only to controls derived from
        // CParamDisplay. The text is copied during the call, so a later change to the control does
        // not alter an entry, and a second commit shows up as a second entry.
        changes.push_back(static_cast<CParamDisplay*>(control)->getText());
    }
    void controlBeginEdit(CControl*) override { ++begins; }
    void controlEndEdit(CControl*) override { ++ends; }
};

VstKeyCode keyCode(unsigned char virt, unsigned char modifier = 0, int character = 0) {
    // Value initialisation zeroes the members that are not set below.
    VstKeyCode key{};
    key.virt = virt;
    key.modifier = modifier;
    key.character = character;
    return key;
}

// One key press as the window delivers it: a virtual key or a character, and the typed text.
struct Key {
    unsigned char virt = 0;
    unsigned char modifier = 0;
    int character = 0;
    std::string text;
};
// Virtual key and character stay 0, so the text alone decides what is entered. It may hold several
// characters, or broken ones, in one press.
Key typed(std::string text) {
    return Key{0, 0, 0, std::move(text)};
}
Key virtualKey(unsigned char virt, unsigned char modifier = 0) {
    return Key{virt, modifier, 0, {}};
}

// A frame without a window holding text edits side by side, each 100 x 20 at y 10.
class TextEditTest : public ::testing::Test {
protected:
    // Table tests also call this by hand to start a row on an empty frame. The new frame is built
    // before the assignment destroys the old one, along with any field still open in it. The
    // recorder is not reset here.
    void SetUp() override {
        frame = std::make_unique<CFrame>(CRect(0, 0, 400, 60), nullptr, nullptr);
    }

    // The caller gets a plain pointer to a view that now belongs to the frame's tree; the tests do
    // not use it again after removeView. With the default left the edit covers x 10 to 110, so a
    // click at (20, 20) hits it. Size 10 and left alignment fix the character positions that the
    // pixel and caret tests count on.
    CTextEdit* addEdit(const char* text, float left = 10) {
        auto* edit = new CTextEdit(CRect(left, 10, left + 100, 30), &recorder, 7, text);
        edit->setFontSize(10);
        edit->setHoriAlign(kLeftText);
        frame->addView(edit);
        return edit;
    }
    // Sends just the press, with no release after it, which is enough to open a field.
    CMouseEventResult click(float x, float y, std::int32_t buttons = kLButton) {
        CPoint where(x, y);
        return frame->onMouseDown(where, buttons);
    }
    // Hands on the frame's answer: 1 when the key was used, -1 when it was left for others.
    std::int32_t press(const Key& key) {
        VstKeyCode code = keyCode(key.virt, key.modifier, key.character);
        return frame->deliverKeyDown(code, key.text);
    }
    void windowEvent(platform::WindowEventType type, int x, int y, std::int32_t buttons) {
        platform::WindowEvent event;
        event.type = type;
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        frame->handleWindowEvent(event);
    }
    // A closed field is recorded as a failure but does not stop the test; the caller then gets a
    // default State.
    static EntryField::State stateOf(const CTextEdit* edit) {
        EntryField::State state;
        EXPECT_TRUE(edit->getEntryFieldState(state));
        return state;
    }

    // Declared before the frame so that it is destroyed after it: edits hold its address as their
    // listener and may still report while the frame goes down.
    Recorder recorder;
    std::unique_ptr<CFrame> frame;
};

// -- editing ----------------------------------------------------------------------------------

struct EditCase {
    const char* name;
    const char* start;
    std::vector<Key> keys;
    // The text expected in the open field, not in the control, which still holds the start text.
    const char* text;
    // Offsets count bytes, not characters. In the arrows row the characters take 2, 3 and 4 bytes:
    // from 0, Right goes to 2 and then 5, Shift+Right selects up to 9, and one more Shift+Right at
    // the end changes nothing, which leaves 5 to 9. Equal offsets mean a bare caret.
    std::size_t selectionStart;
    std::size_t selectionEnd;
};

TEST_F(TextEditTest, KeysEditTextCaretAndSelectionByWholeCharacters) {
    const unsigned char shift = MODIFIER_SHIFT;
    // In the row on broken sequences, the tab, the 0x01, the lone lead byte, the cut three-byte
    // character and the 0x7F are dropped one by one while their neighbours stay, which gives
    // "abcd". The literal there is split after \x7F because a following d would be read as another
    // hex digit.
    const EditCase cases[] = {
        {"typing replaces the text selected at open", "abc", {typed("X"), typed("y")}, "Xy", 2, 2},
        {"end left backspace",
         "abc",
         {virtualKey(VKEY_END), virtualKey(VKEY_LEFT), virtualKey(VKEY_BACK)},
         "ac",
         1,
         1},
        {"home delete", "abc", {virtualKey(VKEY_HOME), virtualKey(VKEY_DELETE)}, "bc", 0, 0},
        {"left collapses the selection to its start",
         "abc",
         {virtualKey(VKEY_LEFT), typed("Z")},
         "Zabc",
         1,
         1},
        {"right collapses the selection to its end",
         "abc",
         {virtualKey(VKEY_RIGHT), typed("!")},
         "abc!",
         4,
         4},
        {"shift left selects, typing replaces",
         "abcd",
         {virtualKey(VKEY_END), virtualKey(VKEY_LEFT, shift), virtualKey(VKEY_LEFT, shift),
          typed("X")},
         "abX",
         3,
         3},
        {"shift home selects to the start",
         "abcd",
         {virtualKey(VKEY_END), virtualKey(VKEY_LEFT), virtualKey(VKEY_HOME, shift)},
         "abcd",
         0,
         3},
        {"shift end selects to the end",
         "abcd",
         {virtualKey(VKEY_HOME), virtualKey(VKEY_RIGHT), virtualKey(VKEY_END, shift)},
         "abcd",
         1,
         4},
        {"control A selects everything",
         "abc",
         {virtualKey(VKEY_END), Key{0, MODIFIER_CONTROL, 'a', "a"}},
         "abc",
         0,
         3},
        {"backspace removes whole multi-byte characters",
         "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         {virtualKey(VKEY_END), virtualKey(VKEY_BACK), virtualKey(VKEY_BACK)},
         "a\xC3\xA9",
         3,
         3},
        {"delete removes whole multi-byte characters",
         "\xF0\x9F\x98\x80\xE2\x82\xAC\xC3\xA9z",
         {virtualKey(VKEY_HOME), virtualKey(VKEY_DELETE), virtualKey(VKEY_DELETE)},
         "\xC3\xA9z",
         0,
         0},
        {"arrows step over whole characters",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         {virtualKey(VKEY_HOME), virtualKey(VKEY_RIGHT), virtualKey(VKEY_RIGHT),
          virtualKey(VKEY_RIGHT, shift), virtualKey(VKEY_RIGHT, shift)},
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         5,
         9},
        {"left over a multi-byte character",
         "a\xF0\x9F\x98\x80",
         {virtualKey(VKEY_END), virtualKey(VKEY_LEFT), typed("|")},
         "a|\xF0\x9F\x98\x80",
         2,
         2},
        {"control characters and broken sequences are not typed",
         "",
         {typed("a\tb\x01"), typed("\xC3"), typed("c\xE2\x82"),
          typed("\x7F"
                "d")},
         "abcd",
         4,
         4},
        {"backspace at the start and delete at the end do nothing",
         "ab",
         {virtualKey(VKEY_HOME), virtualKey(VKEY_BACK), virtualKey(VKEY_END),
          virtualKey(VKEY_DELETE)},
         "ab",
         2,
         2},
        {"a character without the input method's text",
         "",
         {Key{0, 0, 'q', {}}, virtualKey(VKEY_SPACE), Key{0, 0, 0xE9, {}}},
         "q \xC3\xA9",
         4,
         4},
        {"control shortcuts type nothing",
         "ab",
         {virtualKey(VKEY_END), Key{0, MODIFIER_CONTROL, 'x', "x"}},
         "ab",
         2,
         2},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CTextEdit* edit = addEdit(c.start);
        // Opening selects the whole text. That is why rows that need a bare caret begin with Home,
        // End or an arrow, and why the first row's "X" replaces "abc".
        ASSERT_EQ(click(20, 20), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        ASSERT_TRUE(edit->isEntryFieldOpen());
        for (const Key& key : c.keys) press(key);
        const EntryField::State state = stateOf(edit);
        EXPECT_EQ(state.text, c.text);
        EXPECT_EQ(state.selectionStart, c.selectionStart);
        EXPECT_EQ(state.selectionEnd, c.selectionEnd);
        // Nothing is committed while typing.
        EXPECT_EQ(std::string(edit->getText()), c.start);
        // The recorder is not cleared between rows, so this also shows that destroying the
        // previous row's frame with its field open reported no change.
        EXPECT_TRUE(recorder.changes.empty());
    }
}

TEST_F(TextEditTest, KeysTheFieldDoesNotUseGoOnToTheViews) {
    addEdit("ab");
    click(20, 20);
    // The key carries the text "x", yet the control modifier keeps it from being typed, so the
    // field does not claim it.
    EXPECT_EQ(press(Key{0, MODIFIER_CONTROL, 'x', "x"}), -1);
    EXPECT_EQ(press(virtualKey(VKEY_F1)), -1);
    EXPECT_EQ(press(virtualKey(VKEY_LEFT)), 1);
    EXPECT_EQ(press(typed("z")), 1);
}

// The limit is in bytes, and a character that would cross it is left out whole, never split.
TEST_F(TextEditTest, FieldHoldsAtMost255BytesCutAtACharacterBoundary) {
    struct Case {
        const char* name;
        std::size_t prefill;  // bytes of 'a' in the field before typing
        std::vector<std::string> typing;
        std::size_t bytes;  // what the field then holds
        std::string tail;   // its last bytes
    };
    // Traced: 254 bytes plus a two-byte character would be 256, so it stays out; "bc" then adds b
    // as byte 255 and drops c. From 250, "xyz" reaches 253 and the three-byte character after it
    // would need 256, so the run is cut there. From 251, four bytes land exactly on 255.
    const Case cases[] = {
        {"a two-byte character with one byte left stays out", 254, {"\xC3\xA9"}, 254, "aa"},
        {"one byte fills the last place", 254, {"\xC3\xA9", "bc"}, 255, "ab"},
        {"a three-byte character needs three", 253, {"\xE2\x82\xAC", "\xC3\xA9"}, 255, "a\xC3\xA9"},
        {"a typed run is cut before the character that does not fit",
         250,
         {"xyz\xE2\x82\xAC"},
         253,
         "xyz"},
        {"a four-byte character fits exactly", 251, {"\xF0\x9F\x98\x80"}, 255, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CTextEdit* edit = addEdit(std::string(c.prefill, 'a').c_str());
        click(20, 20);
        // Drops the selection made at opening; without it the first typed text would replace the
        // prefill.
        press(virtualKey(VKEY_END));
        for (const std::string& t : c.typing) press(typed(t));
        const std::string text = stateOf(edit).text;
        EXPECT_EQ(text.size(), c.bytes);
        EXPECT_EQ(text.substr(text.size() - c.tail.size()), c.tail);
        // The caret must follow what was really inserted, not the length of what was typed.
        EXPECT_EQ(stateOf(edit).selectionEnd, c.bytes);
    }
}

// The control's own setText keeps the same limit as the field, here on a label that has no field
// at all.
TEST(TextDisplay, SetTextKeepsAtMost255BytesEndingOnACharacter) {
    struct Case {
        std::string text;
        std::size_t kept;
    };
    // 252 bytes plus a four-byte character make 256, so the whole character goes and 252 remain;
    // with 251 it ends on 255 and stays.
    const Case cases[] = {
        {std::string(255, 'a') + "b", 255},
        {std::string(254, 'a') + "\xC3\xA9", 254},
        {std::string(253, 'a') + "\xE2\x82\xAC", 253},
        {std::string(252, 'a') + "\xF0\x9F\x98\x80", 252},
        {std::string(251, 'a') + "\xF0\x9F\x98\x80", 255},
        {std::string(400, 'x'), 255},
        {"short", 5},
    };
    CTextLabel label(CRect(0, 0, 10, 10));
    for (const Case& c : cases) {
        label.setText(c.text);
        EXPECT_EQ(std::string(label.getText()), c.text.substr(0, c.kept)) << c.text.size();
    }
    // A null pointer is accepted and leaves an empty string.
    label.setText(nullptr);
    EXPECT_STREQ(label.getText(), "");
}

// -- how the field ends -----------------------------------------------------------------------

TEST_F(TextEditTest, ReturnAndEnterCommitTheTypedTextOnce) {
    for (unsigned char commitKey : {VKEY_RETURN, VKEY_ENTER}) {
        // The cast prints the key as a number; an unsigned char would be printed as a character.
        SCOPED_TRACE(int(commitKey));
        // Assigned in place, so the address the edits were given stays valid while the counts
        // start again from zero.
        recorder = Recorder();
        SetUp();
        CTextEdit* edit = addEdit("Init");
        click(20, 20);
        // An open field is visible in three places that must agree: the frame's focus view, the
        // frame's entry field and the edit's own field. The commit has to clear the frame's two as
        // well.
        EXPECT_EQ(frame->getFocusView(), edit);
        EXPECT_EQ(frame->getEntryField(), edit->getEntryField());
        // The first run replaces the selected "Init" and the second is added at the caret, which
        // gives "Warm Pad" in a single change.
        press(typed("Warm"));
        press(typed(" Pad"));
        EXPECT_EQ(press(virtualKey(commitKey)), 1);

        EXPECT_FALSE(edit->isEntryFieldOpen());
        EXPECT_EQ(frame->getEntryField(), nullptr);
        EXPECT_EQ(frame->getFocusView(), nullptr);
        EXPECT_STREQ(edit->getText(), "Warm Pad");
        EXPECT_EQ(recorder.changes, std::vector<std::string>{"Warm Pad"});
        // The flag outlives the field, so code that runs after the closing can still tell a commit
        // from a cancel.
        EXPECT_TRUE(edit->getEntryCommitted());
        EXPECT_EQ(recorder.begins, 1);
        EXPECT_EQ(recorder.ends, 1);
    }
}

// The edit gesture is reported even when no value change is: opening begins it and closing ends
// it.
TEST_F(TextEditTest, ReturnWithTheTextUnchangedReportsNothing) {
    CTextEdit* edit = addEdit("Init");
    click(20, 20);
    press(virtualKey(VKEY_RETURN));
    EXPECT_FALSE(edit->isEntryFieldOpen());
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_EQ(recorder.begins, 1);
    EXPECT_EQ(recorder.ends, 1);
}

TEST_F(TextEditTest, EscapeAndAPressElsewhereCloseWithoutCommit) {
    // Stays in the frame through all rows at x 200 to 300, as the target of the press at (250,
    // 20).
    CTextEdit* other = addEdit("Other", 200);
    struct Case {
        const char* name;
        std::function<void(CTextEdit*)> end;
    };
    const Case cases[] = {
        {"escape", [&](CTextEdit*) { press(virtualKey(VKEY_ESCAPE)); }},
        {"press on an empty area", [&](CTextEdit*) { click(150, 50); }},
        {"press on another text edit", [&](CTextEdit*) { click(250, 20); }},
        {"the window loses the keyboard focus",
         [&](CTextEdit*) { windowEvent(platform::WindowEventType::FocusOut, 0, 0, 0); }},
        {"the control is hidden", [&](CTextEdit* edit) { edit->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextEdit* edit = addEdit("Init");
        // Cleared for each row, so the counts below cover one opening and one ending, plus the
        // other edit's opening in the row that presses it.
        recorder = Recorder();
        click(20, 20);
        press(typed("Typed"));
        c.end(edit);
        EXPECT_FALSE(edit->isEntryFieldOpen());
        // Comparing with the other edit's field serves all rows: the press on that edit must leave
        // its field as the frame's, and the other endings must not leave this edit's field behind.
        EXPECT_EQ(frame->getEntryField(), other->getEntryField());
        EXPECT_STREQ(edit->getText(), "Init");
        EXPECT_FALSE(edit->getEntryCommitted());
        EXPECT_TRUE(recorder.changes.empty());
        EXPECT_NE(frame->getFocusView(), edit);
        // In the row that pressed the other edit, its field is still open with its gesture begun;
        // taking the focus away ends that gesture, so the counts can be compared.
        frame->setFocusView(nullptr);
        EXPECT_EQ(recorder.begins, recorder.ends);
        // The next row puts a new edit in the same place, so this one has to go first.
        frame->removeView(edit);
    }
    EXPECT_STREQ(other->getText(), "Other");
}

// The order of travel is the order in which the edits were added: A, B, C.
TEST_F(TextEditTest, TabAndShiftTabCommitAndMoveTheFieldToTheNextOrPreviousView) {
    CTextEdit* a = addEdit("A", 10);
    CTextEdit* b = addEdit("B", 120);
    CTextEdit* c = addEdit("C", 230);
    click(130, 20);
    ASSERT_TRUE(b->isEntryFieldOpen());
    press(typed("b2"));
    EXPECT_EQ(press(virtualKey(VKEY_TAB)), 1);
    EXPECT_STREQ(b->getText(), "b2");
    EXPECT_FALSE(b->isEntryFieldOpen());
    // Focus and field move together: the commit in B is followed at once by an open field in C,
    // with no click.
    EXPECT_EQ(frame->getFocusView(), c);
    ASSERT_TRUE(c->isEntryFieldOpen());
    EXPECT_EQ(frame->getEntryField(), c->getEntryField());
    EXPECT_EQ(stateOf(c).selectionEnd, 1u);  // its text is offered selected

    press(typed("c2"));
    press(virtualKey(VKEY_TAB, MODIFIER_SHIFT));
    EXPECT_STREQ(c->getText(), "c2");
    EXPECT_EQ(frame->getFocusView(), b);
    EXPECT_TRUE(b->isEntryFieldOpen());

    // B is left here with its text unchanged, so this commit adds no entry to the changes.
    press(virtualKey(VKEY_TAB, MODIFIER_SHIFT));
    EXPECT_EQ(frame->getFocusView(), a);
    // Tab past the last view that wants focus commits and leaves no focus.
    press(virtualKey(VKEY_TAB));
    // From A, the first Tab went to B and this one goes to C, where "last" replaces the selected
    // text.
    press(virtualKey(VKEY_TAB));
    press(typed("last"));
    press(virtualKey(VKEY_TAB));
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(frame->getEntryField(), nullptr);
    EXPECT_STREQ(c->getText(), "last");
    EXPECT_STREQ(a->getText(), "A");
    // Seven Tab presses leave three entries: a commit that does not alter the text is not
    // reported.
    EXPECT_EQ(recorder.changes, (std::vector<std::string>{"b2", "c2", "last"}));
    EXPECT_EQ(recorder.begins, recorder.ends);
}

TEST_F(TextEditTest, WindowPressesInsideTheOpenFieldPlaceTheCaretAndSelect) {
    using T = platform::WindowEventType;
    // Left aligned at x 10 with 3 pixels of padding: the box renderer puts a character every 6
    // pixels at size 10, so boundary k is at x 13 + 6k.
    CTextEdit* edit = addEdit("abcdef");
    click(20, 20);
    // x 27 is 2 pixels past boundary 2 at x 25 and 4 before boundary 3 at x 31, so the caret goes
    // to 2.
    windowEvent(T::ButtonDown, 13 + 12 + 2, 20, kLButton);
    ASSERT_TRUE(edit->isEntryFieldOpen());
    EXPECT_EQ(stateOf(edit).caret, 2u);
    EXPECT_EQ(stateOf(edit).selectionStart, 2u);
    // x 36 lies one pixel short of boundary 4 at x 37. The selection must reach 4, which shows
    // that the nearest boundary counts, not the last one passed.
    windowEvent(T::Motion, 13 + 24 - 1, 20, kLButton);
    windowEvent(T::ButtonUp, 13 + 24 - 1, 20, kLButton);
    EXPECT_EQ(stateOf(edit).selectionStart, 2u);
    EXPECT_EQ(stateOf(edit).selectionEnd, 4u);
    // Shift keeps the anchor at 2 from the earlier press and moves the other end to boundary 6 at
    // x 49.
    windowEvent(T::ButtonDown, 13 + 36, 20, kLButton | kShift);
    windowEvent(T::ButtonUp, 13 + 36, 20, kLButton);
    EXPECT_EQ(stateOf(edit).selectionStart, 2u);
    EXPECT_EQ(stateOf(edit).selectionEnd, 6u);
    // The double click selects from 0 to 6. The text is a single word, so this does not tell a
    // word from the whole text.
    windowEvent(T::ButtonDown, 14, 20, kLButton | kDoubleClick);
    windowEvent(T::ButtonUp, 14, 20, kLButton);
    EXPECT_EQ(stateOf(edit).selectionStart, 0u);
    EXPECT_EQ(stateOf(edit).selectionEnd, 6u);
    EXPECT_EQ(frame->getFocusView(), edit);

    // A window press outside it is the frame's: the field closes without commit.
    press(typed("new"));
    windowEvent(T::ButtonDown, 300, 50, kLButton);
    windowEvent(T::ButtonUp, 300, 50, kLButton);
    EXPECT_FALSE(edit->isEntryFieldOpen());
    EXPECT_STREQ(edit->getText(), "abcdef");
}

TEST_F(TextEditTest, LeavingTheTreeClosesTheFieldWithoutCommit) {
    // Directly and inside a container that leaves.
    CTextEdit* edit = addEdit("Init");
    click(20, 20);
    press(typed("x"));
    // The edit is leaving with typed text in its field. The frame must drop both its field and its
    // focus, or it would go on pointing at a view that has left the tree.
    frame->removeView(edit);
    EXPECT_EQ(frame->getEntryField(), nullptr);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_EQ(recorder.begins, 1);
    EXPECT_EQ(recorder.ends, 1);

    // The box starts at (0, 0), so the inner edit is hit by the same click at (20, 20) as before.
    auto* box = new CViewContainer(CRect(0, 0, 400, 60), frame.get());
    frame->addView(box);
    auto* inner = new CTextEdit(CRect(10, 10, 110, 30), &recorder, 8, "Inner");
    box->addView(inner);
    click(20, 20);
    ASSERT_TRUE(inner->isEntryFieldOpen());
    // The view removed is not the one with the field, so the frame has to notice that the field's
    // owner sits inside it.
    frame->removeView(box);
    EXPECT_EQ(frame->getEntryField(), nullptr);
    // The counts run on from the first half: one gesture there and one here.
    EXPECT_EQ(recorder.begins, 2);
    EXPECT_EQ(recorder.ends, 2);
    EXPECT_TRUE(recorder.changes.empty());
}

// A subclass in the way the framework's text controls use the kit: a drag keeps the focus
// without an entry, a double click opens the field inside its own gesture, and looseFocus reads
// the commit flag after the kit closed the field.
class DragText : public CTextEdit {
public:
    DragText(const CRect& size, CControlListener* listener) : CTextEdit(size, listener, 3, "0.5") {}
    // The two branches end their gestures differently. A plain press asks for the release, and
    // onMouseUp calls endEdit. A double click says it needs no release, so the end of the field
    // has to end the gesture.
    CMouseEventResult onMouseDown(CPoint&, const std::int32_t& buttons) override {
        if (buttons & kDoubleClick) {
            // Must come before takeFocus: the field that opens there then finds a gesture under
            // way and does not begin a second one.
            beginEdit();
            takeFocus();
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        beginEdit();
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, const std::int32_t&) override {
        endEdit();
        return kMouseEventHandled;
    }
    // Runs in up to two passes. While the frame still names this view as its focus view, it just
    // gives the focus up and returns; the closing and the recording belong to a call made when
    // that is no longer so. One closing therefore adds one entry.
    void looseFocus() override {
        // After a drag there is focus but no field, so nothing is closed or recorded.
        if (!isEntryFieldOpen()) return;
        if (getFrame() && getFrame()->getFocusView() == this) {
            getFrame()->setFocusView(nullptr);
            return;
        }
        CTextEdit::looseFocus();
        // Read after the base class has closed the field, then cleared, so that this result cannot
        // be taken for that of the next opening.
        committedSeen.push_back(getEntryCommitted());
        setEntryCommitted(false);
    }
    std::vector<bool> committedSeen;
};

TEST_F(TextEditTest, SubclassDragKeepsFocusWithoutFieldAndDoubleClickOpensInItsGesture) {
    auto* text = new DragText(CRect(10, 10, 110, 30), &recorder);
    frame->addView(text);
    CPoint where(20, 20);
    EXPECT_EQ(frame->onMouseDown(where, kLButton), kMouseEventHandled);
    // The plain press branch does not call takeFocus, so this focus comes from the frame's
    // handling of the press.
    EXPECT_EQ(frame->getFocusView(), text);
    EXPECT_FALSE(text->isEntryFieldOpen());
    frame->onMouseUp(where, 0);
    EXPECT_EQ(recorder.begins, 1);
    EXPECT_EQ(recorder.ends, 1);

    frame->onMouseDown(where, kLButton | kDoubleClick);
    ASSERT_TRUE(text->isEntryFieldOpen());
    EXPECT_EQ(recorder.begins, 2);  // its own beginEdit; the field began none of its own
    press(typed("0.7"));
    press(virtualKey(VKEY_RETURN));
    EXPECT_EQ(recorder.ends, 2);  // the kit ended the gesture the field opened in
    EXPECT_EQ(text->committedSeen, std::vector<bool>{true});
    EXPECT_STREQ(text->getText(), "0.7");

    // The previous closing recorded true; Escape must now add false, and the gesture must still
    // end, for three begins and three ends.
    frame->onMouseDown(where, kLButton | kDoubleClick);
    press(virtualKey(VKEY_ESCAPE));
    EXPECT_EQ(text->committedSeen, (std::vector<bool>{true, false}));
    EXPECT_EQ(recorder.begins, 3);
    EXPECT_EQ(recorder.ends, 3);
}

// No code here calls beginEdit, unlike DragText, so the field must report the begin itself and
// also the matching end.
TEST_F(TextEditTest, FieldOpenedByFocusBeginsAndEndsItsOwnGesture) {
    CTextEdit* edit = addEdit("Init");
    frame->setFocusView(edit);
    ASSERT_TRUE(edit->isEntryFieldOpen());
    EXPECT_EQ(recorder.begins, 1);
    frame->setFocusView(nullptr);
    EXPECT_EQ(recorder.ends, 1);
}

// -- drawing ----------------------------------------------------------------------------------

struct DrawsItselfRestorer {
    // The switch is static and shared by all text edits. Resetting it in a destructor also covers
    // a test that leaves early, so later tests still see fields that draw themselves.
    ~DrawsItselfRestorer() { CTextEdit::setEntryFieldDrawsItself(true); }
};

// Reads four bytes per pixel in the order blue, green, red, alpha, with rows a stride apart. Bytes
// 0, 255, 0, 255 give 0xFF00FF00, opaque green. The casts come before the shifts because 255 << 24
// does not fit a signed int. Coordinates are not checked.
std::uint32_t argbAt(CBitmap& bitmap, int x, int y) {
    const std::uint8_t* p = bitmap.getPixels() + y * bitmap.getStride() + x * 4;
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

TEST_F(TextEditTest, OpenFieldDrawsItselfUnlessTheOverlaySwitchIsOff) {
    DrawsItselfRestorer restore;
    frame->setBackgroundColor(CColor(0, 0, 255));
    CTextEdit* edit = addEdit("abc");
    edit->setBackColor(CColor(0, 255, 0));
    edit->setFontColor(CColor(255, 0, 0));
    click(20, 20);
    // Leaves a bare caret after the text, so the pixels below are not coloured by a selection.
    press(virtualKey(VKEY_END));

    CBitmap picture(400, 60);
    CDrawContext context(&picture);
    frame->drawInto(&context);
    // Field background, and the caret after "abc" (x 13 + 18) in the font colour.
    EXPECT_EQ(argbAt(picture, 100, 20), 0xFF00FF00u);
    EXPECT_EQ(argbAt(picture, 31, 20), 0xFFFF0000u);
    EXPECT_EQ(argbAt(picture, 15, 20), 0xFFFF0000u);  // inside the first character's box

    CTextEdit::setEntryFieldDrawsItself(false);
    CBitmap overlayPicture(400, 60);
    CDrawContext overlayContext(&overlayPicture);
    frame->drawInto(&overlayContext);
    // With the switch off the field's background goes too, not just text and caret: all three
    // points show the frame's blue.
    EXPECT_EQ(argbAt(overlayPicture, 100, 20), 0xFF0000FFu);
    EXPECT_EQ(argbAt(overlayPicture, 31, 20), 0xFF0000FFu);
    EXPECT_EQ(argbAt(overlayPicture, 15, 20), 0xFF0000FFu);

    // What the overlay paints instead.
    press(virtualKey(VKEY_LEFT, MODIFIER_SHIFT));
    const EntryField::State state = stateOf(edit);
    EXPECT_EQ(state.text, "abc");
    EXPECT_EQ(state.selectionStart, 2u);
    EXPECT_EQ(state.selectionEnd, 3u);
    EXPECT_EQ(state.caret, 2u);

    press(virtualKey(VKEY_ESCAPE));
    EntryField::State closed;
    EXPECT_FALSE(edit->getEntryFieldState(closed));
}

// The text is 30 x 6 = 180 pixels wide. The room is 100 less 3 pixels of padding on both sides,
// from x 13 up to 107.
TEST_F(TextEditTest, TextWiderThanTheFieldScrollsToShowTheCaret) {
    // 30 characters of 6 pixels in a field with 94 pixels of room.
    frame->setBackgroundColor(CColor(0, 0, 255));
    CTextEdit* edit = addEdit(std::string(30, 'w').c_str());
    edit->setBackColor(CColor(0, 255, 0));
    edit->setFontColor(CColor(255, 0, 0));
    click(20, 20);
    // Draws the whole frame into a new bitmap on each call, so nothing is left over from an
    // earlier scroll position.
    const auto drawn = [&](int x) {
        CBitmap picture(400, 60);
        CDrawContext context(&picture);
        frame->drawInto(&context);
        return argbAt(picture, x, 20);
    };
    press(virtualKey(VKEY_END));
    // The caret sits at the right end of the room; the text's start is scrolled out.
    EXPECT_EQ(drawn(106), 0xFFFF0000u);
    EXPECT_EQ(drawn(15), 0xFF00FF00u);
    EXPECT_EQ(drawn(111), 0xFF0000FFu);  // nothing drawn past the field
    press(virtualKey(VKEY_HOME));
    EXPECT_EQ(drawn(15), 0xFFFF0000u);
    // A press finds the character under it in the scrolled text.
    press(virtualKey(VKEY_END));
    windowEvent(platform::WindowEventType::ButtonDown, 106, 20, kLButton);
    EXPECT_EQ(stateOf(edit).caret, 30u);
    // x 47 is 60 pixels, or ten characters, left of the end of the room. With the text scrolled to
    // its end that is offset 30 - 10 = 20.
    windowEvent(platform::WindowEventType::ButtonDown, 107 - 6 * 10, 20, kLButton);
    EXPECT_EQ(stateOf(edit).caret, 20u);
}

TEST(TextDisplay, DrawsBackgroundFrameAndAlignedTextAsItsStyleSays) {
    struct Case {
        const char* name;
        std::int32_t style;
        bool transparent;
        CHoriTxtAlign align;
        std::uint32_t corner;  // pixel (10, 10): the frame's corner
        // Centred, "abc" takes 18 of the 100 pixels, about x 51 to 69, so x 80 is clear of it.
        std::uint32_t inside;  // pixel (80, 20): background, right of centred text
        std::uint32_t left;    // pixel (12, 20): inside a left-aligned first character
        std::uint32_t right;   // pixel (107, 20): inside a right-aligned last character
    };
    const std::uint32_t under = 0xFF0000FF, back = 0xFF00FF00, frameC = 0xFFFFFFFF,
                        font = 0xFFFF0000;
    // The transparent row loses the background but keeps its text, while the no-drawing row leaves
    // all the sampled pixels as they were.
    const Case cases[] = {
        {"centred with frame", 0, false, kCenterText, frameC, back, back, back},
        {"left", 0, false, kLeftText, frameC, back, font, back},
        {"right", 0, false, kRightText, frameC, back, back, font},
        {"no frame", kNoFrame, false, kLeftText, back, back, font, back},
        {"transparent", kNoFrame, true, kLeftText, under, under, font, under},
        {"no drawing", kNoDrawStyle, false, kLeftText, under, under, under, under},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBitmap picture(200, 40);
        CDrawContext context(&picture);
        context.setFillColor(CColor(0, 0, 255));
        // Painted first, so a pixel the label leaves alone has a known colour.
        context.fillRect(CRect(0, 0, 200, 40));
        CTextLabel label(CRect(10, 10, 110, 30), "abc", nullptr, c.style);
        label.setTransparency(c.transparent);
        label.setHoriAlign(c.align);
        label.setFontSize(10);
        label.setBackColor(CColor(0, 255, 0));
        label.setFrameColor(CColor(255, 255, 255));
        label.setFontColor(CColor(255, 0, 0));
        label.draw(&context);
        // Drawing must clear the dirty mark even in the style that paints nothing.
        EXPECT_FALSE(label.isDirty());
        EXPECT_EQ(argbAt(picture, 10, 10), c.corner);
        EXPECT_EQ(argbAt(picture, 109, 29), c.corner);  // the far corner stays on the view
        EXPECT_EQ(argbAt(picture, 80, 20), c.inside);
        EXPECT_EQ(argbAt(picture, 12, 20), c.left);
        EXPECT_EQ(argbAt(picture, 107, 20), c.right);
    }
}

TEST(TextDisplay, ParamDisplayShowsItsValueThroughTheHook) {
    CParamDisplay display(CRect(0, 0, 100, 20));
    EXPECT_EQ(display.valueToString(0.5f), "0.50");
    // As a float, -12.345 is stored slightly further from zero, about -12.3450003, so two decimals
    // give -12.35.
    EXPECT_EQ(display.valueToString(-12.345f), "-12.35");
    display.setValueToString([](float v) { return std::to_string(int(v * 100)) + " %"; });
    EXPECT_EQ(display.valueToString(0.25f), "25 %");

    // The drawn text follows the value: the box renderer draws one box per character.
    display.setHoriAlign(kLeftText);
    display.setFontSize(10);
    display.setFontColor(CColor(255, 0, 0));
    display.setValue(1.0f);  // "100 %": five characters
    CBitmap picture(100, 20);
    CDrawContext context(&picture);
    display.draw(&context);
    // The fifth box starts at 1 + 4 x 6 = 25 and a sixth would start at 31. The default "1.00" has
    // four characters and would end before x 25, so this pixel shows that drawing uses the hook.
    EXPECT_EQ(argbAt(picture, 1 + 4 * 6, 10), 0xFFFF0000u);
    EXPECT_NE(argbAt(picture, 1 + 5 * 6, 10), 0xFFFF0000u);
    EXPECT_TRUE(display.isTypeOf("CParamDisplay"));
    EXPECT_TRUE(display.isTypeOf("CControl"));
    EXPECT_FALSE(display.isTypeOf("CTextEdit"));
}

// -- the window --------------------------------------------------------------------------------

TEST(TextEditWindow, FieldHoldsTheKeyboardFocusAndGivesItBackAtIdle) {
    platform::TestClock clock(1000);
    platform::setClockForTesting(&clock);
    platform::ScriptedConnection* connection = nullptr;
    // Has to be set before the frame is built, since the frame gets its connection from it. The
    // frame's side owns the connection; the test keeps a plain pointer, to be used only while the
    // frame lives.
    platform::setConnectionFactory([&connection] {
        auto c = std::make_unique<platform::ScriptedConnection>();
        connection = c.get();
        return std::unique_ptr<platform::WindowConnection>(std::move(c));
    });
    Recorder recorder;
    {
        // The inner block destroys the frame while the test clock and the factory are still in
        // place.
        platform::WindowParent parent;
        CFrame frame(CRect(0, 0, 300, 60), &parent, nullptr);
        ASSERT_TRUE(frame.isOpen());
        auto* edit = new CTextEdit(CRect(10, 10, 110, 30), &recorder, 1, "Init");
        frame.addView(edit);
        const unsigned long id = frame.getSystemWindow();
        const platform::ScriptedWindowRecord* record = connection->record(id);
        // All events come at (20, 20), inside the edit, and just ButtonDown carries the left
        // button.
        auto send = [&](platform::WindowEventType type, int virt, std::string text) {
            platform::WindowEvent e;
            e.type = type;
            e.x = 20;
            e.y = 20;
            e.buttons = type == platform::WindowEventType::ButtonDown ? kLButton : 0;
            e.virtualKey = virt;
            e.text = std::move(text);
            connection->deliver(id, e);
            clock.advance(1000);  // no press counts as a double click
        };
        using T = platform::WindowEventType;
        send(T::ButtonDown, 0, "");
        send(T::ButtonUp, 0, "");
        ASSERT_TRUE(edit->isEntryFieldOpen());
        EXPECT_TRUE(record->focused);
        // Eight separate key events; the first replaces the selected "Init" and the rest are added
        // after it.
        for (const char* part : {"W", "a", "r", "m", " ", "P", "a", "d"}) send(T::KeyDown, 0, part);
        send(T::KeyDown, VKEY_RETURN, "");
        EXPECT_STREQ(edit->getText(), "Warm Pad");
        EXPECT_EQ(recorder.changes, std::vector<std::string>{"Warm Pad"});
        EXPECT_TRUE(record->focused);  // until the frame's idle
        // The commit closes the field at once, but the window's keyboard focus is handed back in
        // this call.
        frame.idle();
        EXPECT_FALSE(record->focused);

        // Losing the window's keyboard focus closes the field without commit.
        send(T::ButtonDown, 0, "");
        send(T::ButtonUp, 0, "");
        ASSERT_TRUE(edit->isEntryFieldOpen());
        // One take for each of the two openings; typing in between must not take the focus again.
        EXPECT_EQ(record->focusTakes, 2);
        send(T::KeyDown, 0, "x");
        send(T::FocusOut, 0, "");
        EXPECT_FALSE(edit->isEntryFieldOpen());
        // The typed "x" is dropped and the text from the earlier commit stays.
        EXPECT_STREQ(edit->getText(), "Warm Pad");
        EXPECT_EQ(recorder.begins, recorder.ends);
    }
    platform::setConnectionFactory(nullptr);
    // The clock is a local variable, so the global pointer to it has to be cleared before the test
    // returns.
    platform::setClockForTesting(nullptr);
}

}  // namespace
