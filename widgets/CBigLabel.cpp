/*
 * Fits a single line of text to the view's width once, when the text is set, and then draws the
 * stored result. setText leaves three things in step: the full text, the point size and, if
 * needed, a shortened text; draw only picks among them. While the entry field is open the base
 * class does the drawing, and a committed entry comes back through setText, so it is fitted like
 * any other text.
 */
#include "widgets/CBigLabel.h"

#include <cstring>

#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CFrame.h"
#include "widgets/DrawingServices.h"
#include "widgets/TextFit.h"

namespace {}  // namespace

CBigLabel::CBigLabel(const CRect& size, CControlListener* listener, std::int32_t tag,
                     VGEditor* editor, TrueTypeFont* font, bool editable, std::int32_t clickTag)
    : CTTText(size, listener, tag, editor, font, kTextCentre, kLargestSize, kColour, false, 1.0,
              0.1, kColour, 0.0f, 0, false),
      labelFont(font),
      editable(editable),
      clickTag(clickTag) {}

CBigLabel::~CBigLabel() {
    auto& cache = StaticTextLabelCache::instance();
    // One hold of the cache's lock covers both releases.
    std::lock_guard<StaticTextLabelCache> hold(cache);
    cache.release(slotOff);
    cache.release(slotOn);
    slotOff = slotOn = nullptr;
}

void CBigLabel::setText(const char* value) {
    bigText = cutOnCharacter(value, kMaxTextBytes);
    CTTText::setText(bigText.c_str());  // the entry field opens on it
    const float width = size.getWidth();
    std::int32_t fitted = kSmallestSize;
    bool fits = false;
    // Sizes are tried from large to small, so the first that fits is the largest. A text exactly
    // as wide as the view counts as fitting. When none fits, the size stays at the smallest and
    // the text is shortened for it.
    for (std::int32_t s = kLargestSize; s >= kSmallestSize; --s) {
        if (textWidth(labelFont, float(s), bigText) <= width) {
            fitted = s;
            fits = true;
            break;
        }
    }
    textSize = fitted;
    shortenedText.clear();
    if (!fits) {
        // n - 2, n - 3, ... characters and the ellipsis until it fits; at worst the ellipsis.
        shortenedText = fitTextWithEllipsis(labelFont, float(fitted), bigText, width, nullptr);
    }
    setDirty(true);
}

void CBigLabel::setAlternativeText(const char* value) {
    alternativeText = cutOnCharacter(value, kMaxTextBytes);
    setDirty(true);
}

void CBigLabel::setValue(float v) {
    CTextEdit::setValue(v);
}

void CBigLabel::draw(CDrawContext* context) {
    if (isEntryFieldOpen()) {
        CTTText::draw(context);
        return;
    }
    const bool on = value != 0.0f;
    // The alternative text is drawn at the size fitted to the big text; its own width is not
    // measured. A value other than 0 with no alternative set falls back to the normal text but
    // still uses slotOn.
    const std::string& shown = on && !alternativeText.empty() ? alternativeText
                               : !shortenedText.empty()       ? shortenedText
                                                              : bigText;
    ::drawText(context, size, labelFont, shown.c_str(), float(textSize), kTextCentre, true, kColour,
               on ? &slotOn : &slotOff);
    setDirty(false);
}

CMouseEventResult CBigLabel::onMouseDown(CPoint&, const std::int32_t& buttons) {
    if (buttons & kApple) return kMouseEventNotImplemented;
    if (!editable) {
        if (clickTag != 0 && ownListener) {
            // The update lives on the stack, so a listener can use it only during this call.
            CTagUpdate update(clickTag, 0.0f);
            ownListener->valueChanged(&update);
        }
    } else if (buttons & kDoubleClick) {
        CFrame* frame = getFrame();
        // A double-click while this label already has the focus does not start a second edit.
        if (!frame || frame->getFocusView() != this) {
            beginEdit();
            takeFocus();
        }
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CBigLabel::onWheel(const CPoint&, const float&, const std::int32_t&) {
    return true;
}

void CBigLabel::takeFocus() {
    // The entry field starts from the full text, even when a shortened one is on display.
    CTTText::setText(bigText.c_str());
    CTTText::takeFocus();
}

void CBigLabel::looseFocus() {
    CTTText::looseFocus();
    if (getEntryCommitted()) {
        // The entry is copied first, because setText rewrites the base class's text.
        const std::string typed = getText();
        setText(typed.c_str());
    }
}

bool CBigLabel::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CBigLabel") == 0) || CControl::isTypeOf(name);
}

CView* CBigLabel::newCopy() const {
    auto* copy = new CBigLabel(size, ownListener, tag, editor, font, editable, clickTag);
    copy->bigText = bigText;
    copy->alternativeText = alternativeText;
    copy->shortenedText = shortenedText;
    copy->textSize = textSize;
    // The qualified call skips this class's fitting, whose results were copied above. The label
    // slots are not copied, so the two labels never release the same slot.
    copy->CTTText::setText(bigText.c_str());
    copy->value = value;
    return copy;
}
