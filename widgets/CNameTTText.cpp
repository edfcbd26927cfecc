/*
 * Shows parameter names that are fitted to the view lazily, at draw time. A new value raises
 * refreshRequest, and the next draw takes the request and fits the text, so repeated values
 * between two draws cost one fit. The one-line class writes the cut name back into the inherited
 * text, while the multi-line class keeps its wrapped lines apart and leaves the text whole. Both
 * record in shortened whether the name was cut, which decides if a tooltip is offered.
 */
#include "widgets/CNameTTText.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CFrame.h"
#include "widgets/DrawingServices.h"
#include "widgets/TextFit.h"

namespace {

// Points on the right and bottom edges count as inside too.
bool insideInclusive(const CRect& r, const CPoint& p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

}  // namespace

// ---- CNameTTText --------------------------------------------------------------------------------

CNameTTText::CNameTTText(const CRect& size, CControlListener* listener, std::int32_t tag,
                         VGEditor* editor, TrueTypeFont* font, std::int32_t alignment,
                         std::int32_t fontSize, std::uint32_t numberColour, bool toggleWithLast,
                         double coarseScale, double fineScale, std::uint32_t unitColour,
                         float stepSize, std::int32_t stepCount, bool twoPart)
    : CTTText(size, listener, tag, editor, font, alignment, fontSize, numberColour, toggleWithLast,
              coarseScale, fineScale, unitColour, stepSize, stepCount, twoPart) {
    // Raised here so that the first draw fits the text even if no value was ever set.
    refreshRequest.testAndSet();
    numberSplit = false;
}

void CNameTTText::fitWhenRequested() {
    // Taking the request clears it in the same step, so a request raised during the fit stays
    // pending for the next draw.
    if (!refreshRequest.testAndClear()) return;
    bool cut = false;
    const std::string fitted = fitTextWithEllipsis(font, float(textSize), text, size.width(), &cut);
    shortened = cut;
    // Only a cut name is written back; a text that fits is left untouched.
    if (cut) setText(fitted);
}

void CNameTTText::draw(CDrawContext* context) {
    // With the entry field open the request is not taken, so the fit waits for the first draw
    // after it closes.
    if (isEntryFieldOpen()) {
        CTextEdit::draw(context);
        return;
    }
    fitWhenRequested();
    std::uint32_t colour = numberColour;
    if (midiLearn)
        colour = kMidiLearnColour;
    else if (linked)
        colour = kLinkedColour;
    ::drawText(context, size, font, text, float(textSize), alignment, true, colour, &numberSlot);
    setDirty(false);
}

CMouseEventResult CNameTTText::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    return CTTText::onMouseDown(where, buttons);
}

void CNameTTText::looseFocus() {
    CTTText::looseFocus();
    // Raised after the base has finished with the entry, so the next draw fits the text it left
    // behind.
    refreshRequest.testAndSet();
}

void CNameTTText::setValue(float newValue) {
    CTTText::setValue(newValue);
    // The order matters: raised before the base call, the request could be used up by a draw that
    // still sees the old text.
    refreshRequest.testAndSet();
}

CNameTTText* makeTextParamElement(const CRect& size, CControlListener* listener, std::int32_t tag,
                                  VGEditor* editor, std::int32_t align) {
    // The text size is read once and truncated to an integer; a later change of standardTextSize
    // does not reach an element already built.
    return new CNameTTText(size, listener, tag, editor, getTrueTypeFont("Montserrat-Bold"), align,
                           std::int32_t(standardTextSize.load()), 0xFF8BAFC6u, false, 1.0, 0.1,
                           0x2E6288u, 0.0f, 0, true);
}

// ---- CMultiLineNameTTText -----------------------------------------------------------------------

CMultiLineNameTTText::CMultiLineNameTTText(const CRect& size, CControlListener* listener,
                                           std::int32_t tag, VGEditor* editor, TrueTypeFont* font,
                                           void* /*unused*/, std::int32_t fontSize,
                                           std::int32_t lineCount)
    : CTTText(size, listener, tag, editor, font, kTextLeft, fontSize, kTextColour, false, 1.0, 0.1,
              0x2E6288u, 0.0f, 0, true),
      lineCount(std::max<std::int32_t>(1, lineCount)),
      lineSlots(std::size_t(this->lineCount), nullptr) {
    // The slots were sized from this->lineCount, the clamped member, because the parameter of the
    // same name may be zero or negative. This relies on lineCount being declared before lineSlots.
    refreshRequest.testAndSet();
    numberSplit = false;
}

CMultiLineNameTTText::~CMultiLineNameTTText() {
    StaticTextLabelCache& cache = StaticTextLabelCache::instance();
    // One lock covers all the releases. A slot whose line was never drawn is still null here.
    std::lock_guard guard(cache);
    for (CDIB*& slot : lineSlots) {
        cache.release(slot);
        slot = nullptr;
    }
}

void CMultiLineNameTTText::wrap(float width) {
    bool cut = false;
    // The result goes into lines and text stays complete, so each new wrap starts from the full
    // name.
    lines = wrapTextLines(font, float(textSize), text, width, lineCount, &cut);
    shortened = cut;
}

void CMultiLineNameTTText::drawLine(CDrawContext* context, std::size_t i, const CRect& rect,
                                    std::int32_t align, std::uint32_t colour) {
    ::drawText(context, rect, font, lines[i].c_str(), float(textSize), align, true, colour,
               &lineSlots[i]);
}

void CMultiLineNameTTText::draw(CDrawContext* context) {
    if (isEntryFieldOpen()) {
        CTextEdit::draw(context);
        return;
    }
    if (refreshRequest.testAndClear()) wrap(size.width());
    const float band = size.height() / float(lineCount);
    for (std::size_t i = 0; i < lines.size() && i < lineSlots.size(); ++i) {
        const CRect rect(size.left, size.top + band * float(i), size.right,
                         size.top + band * float(i + 1));
        drawLine(context, i, rect, alignment, numberColour);
    }
    setDirty(false);
}

CMouseEventResult CMultiLineNameTTText::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // The parameter text's press up to the typed entry; a press that would start its drag is
    // not handled here.
    const bool reachesDrag = [&] {
        // False means the base class deals with the press without starting a drag, so it is passed
        // on; true means only the drag would be left. These tests have to follow the base's own
        // order of cases, or a press ends up on the wrong path.
        if (disabled) return false;
        if (mouseOnTextOnly && !insideInclusive(mouseableArea, where)) return false;
        if (buttons & kApple) return false;
        if ((buttons & (kLButton | kShift | kControl)) == (kLButton | kShift | kControl))
            return false;
        if ((buttons & kLButton) && (buttons & defaultValueModifier.load())) return false;
        // A double-click opens the entry only when typing is allowed, the view is in a frame and
        // it does not have the focus yet. Otherwise it counts as a plain press.
        const CFrame* frame = getFrame();
        if ((buttons & kDoubleClick) && !textEntryDisabled && frame &&
            frame->getFocusView() != this)
            return false;
        return true;
    }();
    if (!reachesDrag) return CTTText::onMouseDown(where, buttons);
    // The base handler is skipped on this path, so the inherited press state is set here.
    lastButtons = 0;
    mouseDownPoint = where;
    return kMouseEventNotHandled;
}

void CMultiLineNameTTText::setValue(float newValue) {
    CTTText::setValue(newValue);
    refreshRequest.testAndSet();
}

bool CNameTTText::isTypeOf(const char* name) const {
    // Goes straight to CControl, past CTTText, so a query for the parameter text's class name does
    // not match a name text.
    return (name && std::strcmp(name, "CNameTTText") == 0) || CControl::isTypeOf(name);
}

bool CMultiLineNameTTText::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CMultiLineNameTTText") == 0) || CControl::isTypeOf(name);
}
