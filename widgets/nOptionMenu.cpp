#include "widgets/nOptionMenu.h"

#include <cstdio>
#include <cstring>

#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "editor/VGEditor.h"
#include "widgets/DrawingServices.h"
#include "widgets/TextFit.h"

namespace {

// The menu glyph drawn after the text: U+010A of the widget font.
constexpr const char* kMenuGlyph = "\xC4\x8A";

void releaseSlot(CDIB*& slot) {
    if (!slot) return;
    StaticTextLabelCache::instance().releaseLocked(slot);
    slot = nullptr;
}

}  // namespace

std::string fitTextToWidth(const TrueTypeFont* font, float size, const char* text, float width,
                           bool& shortened) {
    shortened = false;
    if (!text) return {};
    if (width <= 0.0f) return text;  // no width to fit: the whole text
    return fitTextWithEllipsis(font, size, text, width, &shortened);
}

nOptionMenu::nOptionMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                         const TrueTypeFont* font, std::int32_t alignment, std::uint32_t colour,
                         float fontSize, std::int32_t style, VGEditor* editor,
                         std::uint32_t disabledColour, std::uint32_t glyphColour, bool showGlyph)
    : COptionMenu(size, listener, tag, nullptr, nullptr, style),
      font(font),
      colour(colour),
      disabledColour(disabledColour),
      glyphColour(glyphColour),
      alignment(alignment),
      fontSize(static_cast<std::int32_t>(fontSize)),
      showGlyph(showGlyph ? 1 : 0),
      editor(editor) {}

nOptionMenu::~nOptionMenu() {
    std::lock_guard<StaticTextLabelCache> hold(StaticTextLabelCache::instance());
    releaseSlot(textSlot);
    releaseSlot(glyphSlot);
}

void nOptionMenu::turnFittingOn(bool fromEditor) {
    if (!displayText) {
        displayText = std::make_unique<char[]>(kDisplayTextBytes);
        displayText[0] = '\0';
    }
    refreshRequest.store(true);
    fitText = 1;
    textFromEditor = fromEditor ? 1 : 0;
    setDirty();
}

const char* nOptionMenu::currentTitle() const {
    const CMenuItem* item = getCurrent();
    return item ? item->getTitle().c_str() : "";
}

std::uint32_t nOptionMenu::textColour() const {
    if (disabled) return disabledColour;
    if (midiLearn) return kMIDILearnColour;
    if (linked) return kLinkedColour;
    return colour;
}

void nOptionMenu::draw(CDrawContext* context) {
    if (fitText && displayText && refreshRequest.exchange(false)) {
        // The editor's value text or the chosen entry's title, shortened alike when wider than
        // the view (a value text spilling over its neighbours in a narrow table cell).
        char text[kDisplayTextBytes] = {};
        const bool fromEditorText = textFromEditor && editor;
        if (fromEditorText) editor->getParameterDisplayText(getTag(), text, sizeof text, 1, -1);
        bool cut = false;
        const std::string fitted = fitTextToWidth(
            font, float(fontSize), fromEditorText ? text : currentTitle(), size.getWidth(), cut);
        // copyTextWithEllipsis keeps at most 252 bytes, so only an unshortened title can be
        // longer than the buffer; cut it on a character boundary.
        std::size_t bytes = std::min(fitted.size(), kDisplayTextBytes - 1);
        while (bytes > 0 && bytes < fitted.size() &&
               (static_cast<unsigned char>(fitted[bytes]) & 0xC0u) == 0x80u)
            --bytes;
        std::memcpy(displayText.get(), fitted.data(), bytes);
        displayText[bytes] = '\0';
        shortened = cut ? 1 : 0;
    }
    const char* text = fitText && displayText ? displayText.get() : currentTitle();
    const float drawn = ::drawText(context, size, font, text, float(fontSize), alignment, true,
                                   textColour(), &textSlot);
    if (showGlyph) {
        const CRect glyphRect(size.left + drawn + 5, size.top, size.right + drawn + 5, size.bottom);
        ::drawText(context, glyphRect, font, kMenuGlyph, float(fontSize), kTextLeft, true,
                   glyphColour, &glyphSlot);
    }
    setDirty(false);
}

CMouseEventResult nOptionMenu::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return COptionMenu::onMouseDown(where, buttons);
}

bool nOptionMenu::onWheel(const CPoint&, const float& distance, const std::int32_t&) {
    if (disabled) return false;
    if (distance == 0.0f) return true;
    const std::int32_t count = getNbEntries();
    if (count == 0) return true;
    const std::int32_t step = distance > 0.0f ? 1 : -1;
    const std::int32_t current = getCurrentIndex();
    std::int32_t index = static_cast<std::int32_t>(getValue()) + step;
    while (index >= 0 && index <= count - 1 && getEntry(index)->isSeparator()) index += step;
    if (index < 0 || index > count - 1) {
        // Only separators lie that way: stay on the chosen entry rather than land on one.
        index = current >= 0 ? current : (index < 0 ? 0 : count - 1);
    }
    setValue(float(index));
    setDirty();
    if (listener) {
        beginWheelEdit();
        listener->valueChanged(this);
        endWheelEdit();
    }
    return true;
}

void nOptionMenu::setValue(float v) {
    COptionMenu::setValue(v);
    refreshRequest.store(true);
}

void nOptionMenu::setDisabled(bool on) {
    nCanDisable::setDisabled(on);
    setDirty();
}

void nOptionMenu::setMIDILearn(bool on) {
    nCanMIDILearn::setMIDILearn(on);
    setDirty();
}

void nOptionMenu::setLinked(bool on) {
    nCanLink::setLinked(on);
    setDirty();
}

bool nOptionMenu::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nOptionMenu") == 0) || COptionMenu::isTypeOf(name);
}

// ---- nOptionMenuFilterSlope ---------------------------------------------------------------------

nOptionMenuFilterSlope::nOptionMenuFilterSlope(const CRect& size, CControlListener* listener,
                                               std::int32_t tag, const TrueTypeFont* font,
                                               std::int32_t, std::int32_t, float fontSize)
    : nOptionMenu(size, listener, tag, font, kTextRight, kNumberColour, fontSize, 0x8000, nullptr,
                  kDisabledColour, kNumberColour, false) {
    for (int slope = 6; slope <= 48; slope += 6) {
        char title[16];
        std::snprintf(title, sizeof title, "%d dB/Oct", slope);
        addEntry(title);
    }
}

nOptionMenuFilterSlope::~nOptionMenuFilterSlope() {
    std::lock_guard<StaticTextLabelCache> hold(StaticTextLabelCache::instance());
    releaseSlot(unitSlot);
}

void nOptionMenuFilterSlope::draw(CDrawContext* context) {
    static constexpr const char* kUnit = "dB/Oct";
    const char* title = currentTitle();
    std::size_t digits = 0;
    while (title[digits] >= '0' && title[digits] <= '9') ++digits;
    const std::string number(title, digits);
    const float size1 = float(fontSize);
    const float w1 = textWidth(font, size1, number.c_str());
    const float w2 = textWidth(font, size1, kUnit);
    const float x = alignment == kTextRight ? size.right - w1 - w2 : size.left;
    std::uint32_t numberColour = colour;
    std::uint32_t unitColour = kUnitColour;
    if (disabled) {
        numberColour = unitColour = kDisabledColour;
    } else if (midiLearn) {
        numberColour = unitColour = kMIDILearnColour;
    }
    ::drawText(context, CRect(x, size.top, size.right, size.bottom), font, number.c_str(), size1,
               kTextLeft, true, numberColour, &textSlot);
    ::drawText(context, CRect(x + w1, size.top, size.right, size.bottom), font, kUnit, size1,
               kTextLeft, true, unitColour, &unitSlot);
    setDirty(false);
}

bool nOptionMenuFilterSlope::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nOptionMenuFilterSlope") == 0) ||
           nOptionMenu::isTypeOf(name);
}
