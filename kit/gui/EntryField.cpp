/*
 * Edits one line of UTF-8 text with a selection running from anchor_ to caret_. Keys and presses
 * handed over by the frame end in setSelection, insert or erase, which change text and positions
 * under lock_ and then mark the owner dirty; keys that end the entry go to the owner instead. draw
 * and boundaryAt both place the text through layout, so a press is matched against the same
 * alignment and scroll that drawing uses. Editing stays on one thread, which is why its methods
 * may read the members without the lock.
 */
#include "kit/gui/EntryField.h"

#include <algorithm>
#include <cmath>

#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CTextEdit.h"
#include "kit/gui/TextRenderer.h"
#include "platform/Utf8.h"

namespace {

// Space between the field's edge and its text, in pixels.
constexpr float kPadding = 3.0f;
// The selection's background.
constexpr CColor kSelectionColour{0x7f, 0x7f, 0x7f, 0xff};

// UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 is one, while 0xC3, which starts a
// two-byte character, is not.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

EntryField::EntryField(CTextEdit& owner, CFrame& frame, std::string_view text)
    : owner_(owner), frame_(frame) {
    text_.assign(text.substr(0, utf8PrefixLength(text.data(), text.size(), kMaxBytes)));
    anchor_ = 0;
    caret_ = text_.size();
    // Registered last, once text and selection are set, because from here on the frame can route
    // events to this field.
    frame_.setEntryField(this);
}

EntryField::~EntryField() {
    // The frame is cleared only if it still points here, so a field registered since then keeps
    // its place.
    if (frame_.getEntryField() == this) frame_.setEntryField(nullptr);
}

// -- positions --------------------------------------------------------------------------------

std::size_t EntryField::previousBoundary(std::size_t pos) const {
    if (pos == 0) return 0;
    // For the bytes 61 C3 A9 and pos 3, p starts at 2, a continuation byte, and steps back to 1,
    // where the character begins. Takes no lock itself, since erase calls it with lock_ held.
    std::size_t p = pos - 1;
    // At most three continuation bytes belong to one character.
    for (int i = 0; i < 3 && p > 0 && isContinuation(text_[p]); ++i) --p;
    return p;
}

std::size_t EntryField::nextBoundary(std::size_t pos) const {
    if (pos >= text_.size()) return text_.size();
    std::uint32_t cp = 0;
    const std::size_t n = platform::decodeUtf8(std::string_view(text_).substr(pos), cp);
    // A byte that starts no valid character counts as one character of its own.
    return pos + (n ? n : 1);
}

void EntryField::setSelection(std::size_t anchor, std::size_t caret) {
    auto boundary = [this](std::size_t pos) {
        // Cutting to the size first lets selectAll pass npos for the end. A position inside a
        // character then moves back to its first byte: 2 becomes 1 in 61 C3 A9.
        pos = std::min(pos, text_.size());
        while (pos > 0 && pos < text_.size() && isContinuation(text_[pos])) --pos;
        return pos;
    };
    {
        std::lock_guard guard(lock_);
        anchor_ = boundary(anchor);
        caret_ = boundary(caret);
    }
    // Called after the guard's block has ended: lock_ is not recursive and draw takes it, so a
    // redraw started from here with the lock held would deadlock.
    changed();
}

void EntryField::moveCaret(int direction, bool extend) {
    const std::size_t start = std::min(anchor_, caret_);
    const std::size_t end = std::max(anchor_, caret_);
    std::size_t caret;
    // With bytes 2 to 5 selected, Left without Shift puts the caret at 2 and Right at 5, whichever
    // end it was on; neither moves a character further.
    if (!extend && start != end)
        caret = direction < 0 ? start : end;  // the selection collapses to its edge
    else
        caret = direction < 0 ? previousBoundary(caret_) : nextBoundary(caret_);
    setSelection(extend ? anchor_ : caret, caret);
}

void EntryField::moveCaretToEnd(bool end, bool extend) {
    const std::size_t caret = end ? text_.size() : 0;
    setSelection(extend ? anchor_ : caret, caret);
}

// -- editing ----------------------------------------------------------------------------------

void EntryField::insert(std::string_view utf8) {
    // Whole valid characters only, no control characters (line breaks, tabs, escapes).
    std::string clean;
    while (!utf8.empty()) {
        std::uint32_t cp = 0;
        const std::size_t n = platform::decodeUtf8(utf8, cp);
        if (n == 0) {
            // Dropping a single byte lets decoding resume at the next one, so a bad byte does not
            // take the valid text after it along.
            utf8.remove_prefix(1);
            continue;
        }
        if (cp >= 0x20 && !(cp >= 0x7f && cp < 0xa0)) clean.append(utf8.substr(0, n));
        utf8.remove_prefix(n);
    }
    {
        std::lock_guard guard(lock_);
        const std::size_t start = std::min(anchor_, caret_);
        const std::size_t end = std::max(anchor_, caret_);
        // The selection is about to go, so its bytes count as free: with 250 bytes of text and 10
        // selected, 15 fit. The subtraction cannot wrap because the text never exceeds kMaxBytes.
        const std::size_t room = kMaxBytes - (text_.size() - (end - start));
        clean.resize(utf8PrefixLength(clean.data(), clean.size(), room));
        text_.replace(start, end - start, clean);
        anchor_ = caret_ = start + clean.size();
    }
    changed();
}

void EntryField::erase(bool backward) {
    {
        std::lock_guard guard(lock_);
        std::size_t start = std::min(anchor_, caret_);
        std::size_t end = std::max(anchor_, caret_);
        // Without a selection the range grows by one character towards the deleted side. At the
        // matching end of the text it stays empty and nothing is removed.
        if (start == end) {
            if (backward)
                start = previousBoundary(start);
            else
                end = nextBoundary(end);
        }
        text_.erase(start, end - start);
        anchor_ = caret_ = start;
    }
    changed();
}

void EntryField::changed() {
    owner_.setDirty(true);
}

std::string EntryField::getText() const {
    std::lock_guard guard(lock_);
    return text_;
}

EntryField::State EntryField::state() const {
    std::lock_guard guard(lock_);
    State s;
    s.text = text_;
    s.selectionStart = std::min(anchor_, caret_);
    s.selectionEnd = std::max(anchor_, caret_);
    s.caret = caret_;
    return s;
}

// -- events -----------------------------------------------------------------------------------

std::int32_t EntryField::onKeyDown(const VstKeyCode& key, const std::string& text) {
    const bool shift = (key.modifier & MODIFIER_SHIFT) != 0;
    switch (key.virt) {
        case VKEY_RETURN:
        case VKEY_ENTER:
            // The owner may delete this field during the call, so nothing after it may touch a
            // member; the same holds for the Tab and Escape cases.
            owner_.entryFieldAction(EntryFieldAction::Commit);
            return 1;
        case VKEY_TAB:
            owner_.entryFieldAction(shift ? EntryFieldAction::Previous : EntryFieldAction::Next);
            return 1;
        case VKEY_ESCAPE:
            owner_.entryFieldAction(EntryFieldAction::Cancel);
            return 1;
        case VKEY_LEFT:
            moveCaret(-1, shift);
            return 1;
        case VKEY_RIGHT:
            moveCaret(1, shift);
            return 1;
        case VKEY_HOME:
            moveCaretToEnd(false, shift);
            return 1;
        case VKEY_END:
            moveCaretToEnd(true, shift);
            return 1;
        case VKEY_BACK:
            erase(true);
            return 1;
        case VKEY_DELETE:
            erase(false);
            return 1;
        default:
            break;
    }
    // Tested before the text is looked at, so a letter pressed with Control or Command is not
    // typed into the field.
    if (key.modifier & (MODIFIER_CONTROL | MODIFIER_COMMAND)) {
        if (key.character == 'a' || key.character == 'A') {
            selectAll();
            return 1;
        }
        return -1;  // shortcuts stay the editor's
    }
    if (!text.empty()) {
        insert(text);
        return 1;
    }
    // A key delivered without the input method's text (a caller that only has the code point).
    if (key.virt == VKEY_SPACE || (key.virt == 0 && key.character >= 0x20)) {
        const std::uint32_t cp = key.virt == VKEY_SPACE ? 0x20 : std::uint32_t(key.character);
        // Unicode ends at 0x10FFFF, and up to there a character takes at most four bytes, the size
        // of the buffer below.
        if (cp > 0x10FFFF) return -1;
        char buffer[4];
        insert(std::string_view(buffer, platform::encodeUtf8(cp, buffer)));
        return 1;
    }
    return -1;
}

bool EntryField::onMouseDown(const CPoint& where, std::int32_t buttons) {
    CPoint local = where;
    owner_.frameToLocal(local);
    if (!owner_.getViewSize().pointInside(local)) return false;
    if (buttons & kDoubleClick) {
        selectAll();
    } else {
        // Found before setSelection is called, as both take lock_. With Shift the old anchor stays
        // and only the caret moves to the press.
        const std::size_t at = boundaryAt(local.x);
        setSelection((buttons & kShift) ? anchor_ : at, at);
    }
    return true;
}

void EntryField::onMouseMoved(const CPoint& where) {
    CPoint local = where;
    owner_.frameToLocal(local);
    setSelection(anchor_, boundaryAt(local.x));
}

void EntryField::focusLost() {
    owner_.entryFieldAction(EntryFieldAction::Cancel);
}

// -- drawing ----------------------------------------------------------------------------------

float EntryField::layout(const CRect& box) {
    // Callers hold lock_, because scroll_ is changed here as well as read. The result is the x of
    // the text's first character, which lies left of the box when scrolled.
    const std::string font = owner_.getFont();
    const float size = owner_.getFontSize();
    TextRenderer& renderer = textRenderer();
    const float width = renderer.stringWidth(text_, font, size);
    const float caretX =
        renderer.stringWidth(std::string_view(text_).substr(0, caret_), font, size);
    const float room = std::max(0.0f, box.width() - 2 * kPadding);
    if (width <= room) {
        scroll_ = 0.0f;
        switch (owner_.getHoriAlign()) {
            case kLeftText:
                return box.left + kPadding;
            case kRightText:
                return box.right - kPadding - width;
            default:
                return box.left + kPadding + std::floor((room - width) / 2);
        }
    }
    // Too long to show whole: shifted left just enough that the caret shows.
    if (caretX - scroll_ < 0) scroll_ = caretX;
    // The last pixel of the room is kept for the caret line: with a room of 100 and the caret at
    // 150, the scroll becomes 51 and the caret shows at 99.
    if (caretX - scroll_ > room - 1) scroll_ = caretX - room + 1;
    // After a deletion the old scroll can be too large for the shorter text; the upper limit pulls
    // the text back so no needless gap is left at the right.
    scroll_ = std::clamp(scroll_, 0.0f, width - room + 1);
    return box.left + kPadding - scroll_;
}

std::size_t EntryField::boundaryAt(float x) {
    std::lock_guard guard(lock_);  // layout moves the scroll, which draw uses too
    const std::string font = owner_.getFont();
    const float size = owner_.getFontSize();
    TextRenderer& renderer = textRenderer();
    const float left = layout(owner_.getViewSize());
    std::size_t best = 0;
    float bestDistance = std::abs(x - left);
    // Each prefix is measured whole from the start of the text, as draw does for the caret. Empty
    // text skips the loop and gives 0.
    for (std::size_t pos = nextBoundary(0); pos > best; pos = nextBoundary(pos)) {
        const float px =
            left + renderer.stringWidth(std::string_view(text_).substr(0, pos), font, size);
        const float distance = std::abs(x - px);
        // At equal distance the earlier boundary stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = pos;
        }
        if (pos >= text_.size()) break;
    }
    return best;
}

void EntryField::draw(CDrawContext* context, const CRect& box) {
    if (!context) return;
    std::lock_guard guard(lock_);
    context->setFillColor(owner_.getBackColor());
    context->fillRect(box);
    if (!(owner_.getStyle() & kNoFrame)) {
        context->setFrameColor(owner_.getFrameColor());
        context->setLineWidth(1.0f);
        // One less at the right and bottom keeps the one-pixel line inside the box.
        context->drawRect(CRect(box.left, box.top, box.right - 1, box.bottom - 1));
    }
    const std::string font = owner_.getFont();
    const float size = owner_.getFontSize();
    TextRenderer& renderer = textRenderer();
    const float left = layout(box);
    const float centreY = std::floor((box.top + box.bottom) / 2);
    const std::size_t start = std::min(anchor_, caret_);
    const std::size_t end = std::max(anchor_, caret_);
    const std::string_view text(text_);

    // Everything inside the padding only.
    const CRect savedClip = context->getClipRect();
    CRect inner(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
    // Limited to the caller's clip as well, so a partial redraw does not spill outside its area.
    inner.bound(savedClip);
    context->setClipRect(inner);
    const float top = centreY - std::ceil(size / 2);
    const float bottom = centreY + std::ceil(size / 2);
    const float startX = left + renderer.stringWidth(text.substr(0, start), font, size);
    if (start != end) {
        const float endX = left + renderer.stringWidth(text.substr(0, end), font, size);
        context->setFillColor(kSelectionColour);
        // Rounded outwards to whole pixels, so the background covers the selected characters
        // fully; it is filled before the text, which would otherwise be hidden.
        context->fillRect(CRect(std::floor(startX), top, std::ceil(endX), bottom));
    }
    if (!text_.empty()) {
        context->setFont(font, size);
        context->setFontColor(owner_.getFontColor());
        context->drawString(text_.c_str(), CPoint(left, centreY + size / 2));
    }
    // The caret line shows only when nothing is selected; startX is then the caret's own position.
    if (start == end) {
        context->setFrameColor(owner_.getFontColor());
        context->setLineWidth(1.0f);
        context->moveTo(CPoint(std::floor(startX), top));
        context->lineTo(CPoint(std::floor(startX), bottom - 1));
    }
    // The context belongs to the caller, who goes on drawing with the clip it had set.
    context->setClipRect(savedClip);
}
