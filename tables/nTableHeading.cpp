/*
 * Draws a table column's caption and an optional mark glyph behind it. A new caption waits on the
 * heap behind an atomic pointer; whoever exchanges that pointer out owns the string and deletes
 * it, be it the next draw, a later setTitle or the destructor. The mark flags are plain members
 * that draw reads, so a change of them shows at the next redraw.
 */
#include "tables/nTableHeading.h"

#include <cstring>

#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "widgets/DrawingServices.h"

namespace {

// The two mark glyphs in UTF-8: U+010A and its variant U+010B.
constexpr const char* kMarkGlyph = "\xC4\x8A";
constexpr const char* kMarkVariantGlyph = "\xC4\x8B";

// Null gives an empty string. Bytes outside a-z pass unchanged, so multi-byte UTF-8 sequences stay
// intact.
std::string upperCasedAscii(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

}  // namespace

nTableHeading::nTableHeading(const CRect& size, CControlListener* listener, std::int32_t tag,
                             const TrueTypeFont* font, const char* title, std::uint32_t colour,
                             std::int32_t alignment, bool enabled)
    : nTTKickButton(size, listener, tag, font, upperCasedAscii(title).c_str(),
                    standardTextSize.load(), colour, colour, alignment) {
    setActive(enabled);
    setMIDILearn(false);
}

nTableHeading::~nTableHeading() {
    delete pendingTitle.exchange(nullptr);
    StaticTextLabelCache::instance().releaseLocked(markCache);
}

void nTableHeading::setMark(bool shown, bool variant) {
    markShown = shown;
    markVariant = variant;
}

void nTableHeading::setTitle(const char* title) {
    // The exchange returns a title that no draw has taken yet, and it is freed here: of two titles
    // set between draws only the later one appears.
    delete pendingTitle.exchange(new std::string(title ? title : ""));
    setDirty(true);
}

void nTableHeading::draw(CDrawContext* context) {
    if (context) {
        CRect r = size;
        // Only the title moves down when pressed; the mark's box is built from size and markTop
        // and stays put.
        if (active && value != 0.0f) r.offset(0.0f, 1.0f);
        if (std::string* title = pendingTitle.exchange(nullptr)) {
            text = std::move(*title);
            delete title;
        }
        const std::uint32_t c = midiLearn ? kMIDILearnColour : (active ? colour : offColour);
        drawText(context, r, font, text.c_str(), fontSize, alignment, true, c, &labelBitmap);

        if (markShown) {
            const float standard = standardTextSize.load();
            float titleWidth = 0.0f;
            measureText(font, standard, text.c_str(), &titleWidth, nullptr);
            // With left 10, width 100 and a title 40 wide, the mark starts at 55 when
            // left-aligned, and at 10 + 30 + 40 + 5 = 85 when centred.
            const float x =
                alignment == kTextLeft
                    ? size.left + titleWidth + 5.0f
                    : size.left + (size.getWidth() - titleWidth) * 0.5f + titleWidth + 5.0f;
            // Both glyphs take the box of the plain one.
            float glyphWidth = 0.0f;
            float glyphHeight = 0.0f;
            measureText(font, standard, kMarkGlyph, &glyphWidth, &glyphHeight);
            const CRect box(x, markTop, x + glyphWidth, markTop + glyphHeight);
            drawText(context, box, font, markVariant ? kMarkVariantGlyph : kMarkGlyph, standard,
                     kTextLeft, false, kMarkColour, &markCache);
        }
    }
    setDirty(false);
}

bool nTableHeading::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "nTableHeading") == 0) || nTTKickButton::isTypeOf(name);
}
