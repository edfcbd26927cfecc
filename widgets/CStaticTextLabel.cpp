/*
 * Draws fixed or rarely changing text through the shared drawText service, which is given cache
 * slots to keep rendered labels in. A label releases its slots in its destructor, so slots are
 * never copied from one label to another. QorTextLabel accepts text through an atomic pointer and
 * moves it into the drawn string later, at a draw or when the dirty flag is cleared. nTextDisplay
 * breaks its text into lines at backslashes, the format that aboutText produces.
 */
#include "widgets/CStaticTextLabel.h"

#include <cstdio>
#include <cstring>

#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "widgets/DrawingServices.h"

namespace {

std::string copyOf(const char* text) {
    // Constructing a std::string from a null pointer is undefined, so null becomes the empty
    // string.
    return text ? std::string(text) : std::string();
}

bool named(const char* name, const char* own) {
    return name && std::strcmp(name, own) == 0;
}

}  // namespace

// -- CStaticTextLabel ----------------------------------------------------------------------------

CStaticTextLabel::CStaticTextLabel(const CRect& size, const char* text, const TrueTypeFont* font,
                                   std::int32_t alignment, std::int32_t fontSize,
                                   std::uint32_t colour, float letterSpacing, float verticalOffset)
    : CControl(size, nullptr, -1, nullptr),
      text(copyOf(text)),
      font(font),
      alignment(alignment),
      fontSize(fontSize),
      colour(colour),
      letterSpacing(letterSpacing),
      verticalOffset(verticalOffset) {}

CStaticTextLabel::~CStaticTextLabel() {
    // Called without holding the cache's lock, unlike release() in CTitleLabel's destructor, which
    // runs under a guard.
    StaticTextLabelCache::instance().releaseLocked(cacheSlot);
    cacheSlot = nullptr;
}

void CStaticTextLabel::draw(CDrawContext* context) {
    // A view without area returns before drawLabel, so its dirty flag stays as it was.
    if (size.getWidth() == 0.0f || size.getHeight() == 0.0f) return;
    drawLabel(context);
}

void CStaticTextLabel::drawLabel(CDrawContext* context) {
    CRect rect = size;
    // Both edges move, so the height is kept: offset 2 turns 10 to 30 into 12 to 32. Only the
    // local copy shifts, not the view.
    rect.top += verticalOffset;
    rect.bottom += verticalOffset;
    drawText(context, rect, font, text.c_str(), static_cast<float>(fontSize), alignment, true,
             colour, &cacheSlot, 0, letterSpacing);
    setDirty(false);
}

bool CStaticTextLabel::isTypeOf(const char* name) const {
    return named(name, "CStaticTextLabel") || CControl::isTypeOf(name);
}

// Leaves cacheSlot out: two labels with the same pointer would both release it.
void CStaticTextLabel::copyLabelFields(const CStaticTextLabel& from) {
    text = from.text;
    font = from.font;
    alignment = from.alignment;
    fontSize = from.fontSize;
    colour = from.colour;
    letterSpacing = from.letterSpacing;
    verticalOffset = from.verticalOffset;
    setTag(from.getTag());
    setValue(from.getValue());
    setMouseEnabled(from.getMouseEnabled());
    setMouseableArea(from.getMouseableArea());
    setTransparency(from.getTransparency());
}

CView* CStaticTextLabel::newCopy() const {
    // The null text is only a placeholder; copyLabelFields fills in the real one.
    auto* copy = new CStaticTextLabel(size, nullptr, font, alignment, fontSize, colour,
                                      letterSpacing, verticalOffset);
    copy->copyLabelFields(*this);
    return copy;
}

void CStaticTextLabel::setLabelText(const char* value) {
    text = copyOf(value);
    setDirty(true);
}

// -- CTitleLabel ---------------------------------------------------------------------------------

CTitleLabel::CTitleLabel(const CRect& size, const char* text, const char* highlightText,
                         const TrueTypeFont* font, std::int32_t fontSize, std::uint32_t colour,
                         std::uint32_t highlightColour)
    : CStaticTextLabel(size, text, font, 0, 0, 0, 0.0f, 0.0f),
      highlightText(copyOf(highlightText)),
      titleFontSize(fontSize),
      titleColour(colour),
      highlightColour(highlightColour) {}

CTitleLabel::~CTitleLabel() {
    auto& cache = StaticTextLabelCache::instance();
    // Held across the loop for all three parts. The base destructor runs afterwards and releases
    // the label's own slot.
    std::lock_guard<StaticTextLabelCache> hold(cache);
    for (CDIB*& slot : partSlots) {
        cache.release(slot);
        slot = nullptr;
    }
}

void CTitleLabel::draw(CDrawContext* context) {
    const float fs = static_cast<float>(titleFontSize);
    // An empty highlight text is found nowhere: the whole text goes in one colour.
    const std::size_t at = highlightText.empty() ? std::string::npos : text.find(highlightText);
    // The search is case-sensitive and finds the first occurrence only; later ones stay in the
    // title colour.
    if (at == std::string::npos) {
        drawText(context, size, font, text.c_str(), fs, kTextLeft, true, titleColour,
                 &partSlots[0]);
        setDirty(false);
        return;
    }
    // Each part moves the left edge by the width drawText returns, so the next one continues
    // there. For "Audio Synth Pro" with "Synth" highlighted, at is 6: the parts are "Audio ",
    // "Synth" and, from index 11, " Pro".
    CRect rect = size;
    if (at > 0) {
        // The part before the highlight has any length: it is its own string, not a buffer.
        const std::string before = text.substr(0, at);
        rect.left += drawText(context, rect, font, before.c_str(), fs, kTextLeft, true, titleColour,
                              &partSlots[0]);
    }
    rect.left += drawText(context, rect, font, highlightText.c_str(), fs, kTextLeft, true,
                          highlightColour, &partSlots[1]);
    // If the highlight ends the text, the index equals the length, for which substr returns an
    // empty string instead of throwing.
    const std::string after = text.substr(at + highlightText.size());
    if (!after.empty())
        drawText(context, rect, font, after.c_str(), fs, kTextLeft, true, titleColour,
                 &partSlots[2]);
    setDirty(false);
}

CView* CTitleLabel::newCopy() const {
    // The title's own size and colours go through the constructor, because copyLabelFields knows
    // only the base fields.
    auto* copy = new CTitleLabel(size, text.c_str(), highlightText.c_str(), font, titleFontSize,
                                 titleColour, highlightColour);
    copy->copyLabelFields(*this);
    return copy;
}

// -- QorTextLabel --------------------------------------------------------------------------------

QorTextLabel::QorTextLabel(const CRect& size, const char* text, const TrueTypeFont* font,
                           std::int32_t alignment, std::int32_t fontSize, std::uint32_t colour,
                           float letterSpacing, float verticalOffset)
    : CStaticTextLabel(size, text, font, alignment, fontSize, colour, letterSpacing,
                       verticalOffset) {}

QorTextLabel::~QorTextLabel() {
    // Frees a text that was set but never taken.
    delete pending.exchange(nullptr, std::memory_order_acq_rel);
}

void QorTextLabel::setText(const char* value) {
    // The exchange hands over ownership: the new string belongs to the slot, and a text nobody has
    // taken yet comes back and is deleted. Of several texts set between two draws only the last is
    // shown.
    auto* copy = new std::string(copyOf(value));
    delete pending.exchange(copy, std::memory_order_acq_rel);
    // The label is dirty from now on (isDirty): the frames must look.
    noteChange();
}

bool QorTextLabel::isDirty() const {
    // A waiting text counts as dirty by itself, so the setter need not touch the flag.
    return pending.load(std::memory_order_acquire) != nullptr || CStaticTextLabel::isDirty();
}

void QorTextLabel::takePendingText() {
    // Swapping in null means a string can be taken only once, so it is freed exactly once, here or
    // by the setter that replaces it.
    if (std::string* taken = pending.exchange(nullptr, std::memory_order_acq_rel)) {
        text = std::move(*taken);
        delete taken;
    }
}

void QorTextLabel::setDirty(bool value) {
    // Clearing the flag outside a draw takes the waiting text along, since isDirty would otherwise
    // stay true. During a draw it must not: drawLabel clears the flag after painting, and a text
    // that arrived meanwhile would be taken without being shown.
    if (!value && !drawing_) takePendingText();
    CStaticTextLabel::setDirty(value);
}

void QorTextLabel::draw(CDrawContext* context) {
    // Taken before painting, so this draw shows the newest text.
    takePendingText();
    drawing_ = true;
    drawLabel(context);
    drawing_ = false;
}

CView* QorTextLabel::newCopy() const {
    auto* copy = new QorTextLabel(size, nullptr, font, alignment, fontSize, colour, letterSpacing,
                                  verticalOffset);
    copy->copyLabelFields(*this);
    return copy;
}

// -- nTextDisplay --------------------------------------------------------------------------------

nTextDisplay::nTextDisplay(const CRect& size, std::int32_t tag, const char* text,
                           const TrueTypeFont* font, float fontSize, std::int32_t /*ignored1*/,
                           std::int32_t /*ignored2*/, std::uint32_t colour)
    : CControl(size, nullptr, tag, nullptr),
      text(copyOf(text)),
      font(font),
      fontSize(fontSize),
      colour(colour) {
    // A display only: it takes no mouse input, and its mouse area is empty.
    setMouseEnabled(false);
    setTransparency(true);
    setMouseableArea(CRect());
}

nTextDisplay::~nTextDisplay() {
    StaticTextLabelCache::instance().releaseLocked(cacheSlot);
    cacheSlot = nullptr;
}

// The backslash itself is dropped. Two in a row give an empty line between them, one at the end
// adds no line, and an empty text gives none.
std::vector<std::string> nTextDisplay::splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t cut = text.find('\\', start);
        if (cut == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, cut - start));
        start = cut + 1;
    }
    return lines;
}

void nTextDisplay::draw(CDrawContext* context) {
    const std::vector<std::string> lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float top = size.top + 25.0f * static_cast<float>(i);
        const CRect line(size.left, top, size.right, top + 25.0f);
        drawText(context, line, font, lines[i].c_str(), fontSize, centred ? kTextCentre : kTextLeft,
                 verticallyCentred, colour, nullptr);
    }
    setDirty(false);
}

bool nTextDisplay::isTypeOf(const char* name) const {
    return named(name, "nTextDisplay") || CControl::isTypeOf(name);
}

CView* nTextDisplay::newCopy() const {
    auto* copy = new nTextDisplay(size, getTag(), text.c_str(), font, fontSize, 0, 0, colour);
    // The two centring flags have no constructor argument, so they are set afterwards.
    copy->centred = centred;
    copy->verticallyCentred = verticallyCentred;
    copy->setValue(getValue());
    return copy;
}

// Like the setters below, it marks the view dirty even when the new value equals the old.
void nTextDisplay::setText(const char* value) {
    text = copyOf(value);
    setDirty(true);
}

void nTextDisplay::setFont(const TrueTypeFont* value) {
    font = value;
    setDirty(true);
}

void nTextDisplay::setFontSize(float value) {
    fontSize = value;
    setDirty(true);
}

void nTextDisplay::setCentred(bool value) {
    centred = value;
    setDirty(true);
}

void nTextDisplay::setVerticallyCentred(bool value) {
    verticallyCentred = value;
    setDirty(true);
}

void nTextDisplay::setColour(std::uint32_t value) {
    colour = value;
    setDirty(true);
}

// Joins "Name", "1.2" and "Info" to "Name 1.2\Info", which splitLines shows as two lines. Null
// arguments count as empty but the separators remain; backslashes inside text start further lines.
std::string aboutText(const char* productName, const char* version, const char* text) {
    std::string out = copyOf(productName);
    out += ' ';
    out += copyOf(version);
    out += '\\';
    out += copyOf(text);
    return out;
}
