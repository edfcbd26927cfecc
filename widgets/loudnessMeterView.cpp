/*
 * Draws a level text in two separately coloured pieces, a number and its unit. Each draw splits
 * the text again, picks the font size, measures both pieces and places them; the stored value
 * matters there only for the choice of the placeholder. Each piece has its own cache slot, the
 * number's in the base label and the unit's here.
 */
#include "widgets/loudnessMeterView.h"

#include <cmath>
#include <cstdlib>

#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "widgets/DrawingServices.h"
#include "widgets/nColourPicker.h"

namespace {

// drawText colours, 0xRRGGBB (alpha 0 is opaque).
constexpr std::uint32_t kOtherUnitNumber = 0x848484;
constexpr std::uint32_t kBareNumber = 0x294D65;
constexpr std::uint32_t kLoudnessUnit = 0x848484;
constexpr std::uint32_t kOtherUnit = 0x414141;
constexpr float kUnitGap = 4.0f;

float widthOf(const TrueTypeFont* font, float size, const std::string& text) {
    float w = 0.0f;
    measureText(font, size, text.c_str(), &w, nullptr);
    return w;
}

}  // namespace

loudnessMeterView::loudnessMeterView(const CRect& size, CControlListener* listener,
                                     std::int32_t tag, const char* text, const TrueTypeFont* font,
                                     bool rightAligned, const char* placeholderText,
                                     float sizeScale)
    : CStaticTextLabel(size, text, font, kTextLeft, 16, kBareNumber),
      rightAligned(rightAligned),
      placeholderText(placeholderText ? placeholderText : ""),
      hasPlaceholderText(placeholderText != nullptr),
      sizeScale(sizeScale) {
    setListener(listener);
    setTag(tag);
}

loudnessMeterView::~loudnessMeterView() {
    StaticTextLabelCache::instance().releaseLocked(unitBitmap);
    unitBitmap = nullptr;
}

std::uint32_t loudnessMeterView::loudnessColour(double level) {
    // The scale spans 0 to -80; a level beyond either end (or not a number) takes the end's
    // colour, so saturation and brightness stay within 0..1.
    double h = level / -80.0;
    // A positive level gives a negative h, and NaN fails the comparison, so both end at 0.
    h = h > 0.0 ? std::min(h, 1.0) : 0.0;
    // The hue falls as the level drops and wraps once: 0 gives 252 degrees, -14 (h = 0.175) gives
    // 201.6, -70 gives 0, and from there it comes down from 360 to 324 at -80.
    const double hue = 360.0 * std::fmod(1.7 - 0.8 * h, 1.0);
    const std::uint32_t packed =
        std::uint32_t(hsvToRgb(float(hue), float(1.0 - 0.5 * h), float(0.7 - 0.2 * h)));
    // The packed colour has red in the low byte; drawText reads red from bits 16-23.
    return 0xFF000000u | (packed & 0xFFu) << 16 | (packed & 0xFF00u) | (packed >> 16 & 0xFFu);
}

void loudnessMeterView::draw(CDrawContext* context) {
    if (text.empty()) return;
    // Only the first space splits: "-3 dB TP" gives "-3" and "dB TP". With no space, find returns
    // npos and substr takes the whole text as the number.
    const std::size_t space = text.find(' ');
    std::string number = text.substr(0, space);
    const std::string unit = space == std::string::npos ? std::string() : text.substr(space + 1);
    const bool loudness = unit == "LUFS" || unit == "LKFS";
    fontSize = loudness || unit.empty() ? 16 : 12;
    if (unit.empty() && hasPlaceholderText && value == 0.0f) number = placeholderText;

    // Widths are measured at the size drawn, so a scaled number never runs into its unit.
    const float drawnSize = float(fontSize) * sizeScale;
    const float wn = widthOf(font, drawnSize, number);
    const float wu = unit.empty() ? 0.0f : widthOf(font, drawnSize, unit);
    CRect rect = size;
    // Both pieces are drawn left-aligned, so right alignment moves the left edge: right 200 with
    // widths 40 and 30 gives 126, and the unit then starts at 170. The gap is counted without a
    // unit too, so a bare number ends 4 pixels before the edge.
    if (rightAligned) rect.left = rect.right - (wn + wu + kUnitGap);

    std::uint32_t numberColour = kBareNumber;
    // The colour comes from the printed number, not from the stored value; text that is no number
    // reads as 0 and takes that end's colour.
    if (loudness)
        numberColour = loudnessColour(std::atof(number.c_str()));
    else if (!unit.empty())
        numberColour = kOtherUnitNumber;
    drawText(context, rect, font, number.c_str(), drawnSize, kTextLeft, true, numberColour,
             &cacheSlot);
    if (!unit.empty()) {
        CRect unitRect = rect;
        unitRect.left = rect.left + wn + kUnitGap;
        drawText(context, unitRect, font, unit.c_str(), drawnSize, kTextLeft, true,
                 loudness ? kLoudnessUnit : kOtherUnit, &unitBitmap);
    }
    setDirty(false);
}

CMouseEventResult loudnessMeterView::onMouseDown(CPoint& /*where*/, const std::int32_t& buttons) {
    if (buttons && listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

void loudnessMeterView::setValue(float newValue) {
    if (newValue != value) setDirty(true);
    value = newValue;
}

CView* loudnessMeterView::newCopy() const {
    // The copy's unit slot starts null and is not shared, because each destructor releases its
    // own.
    auto* copy =
        new loudnessMeterView(size, listener, tag, text.c_str(), font, rightAligned,
                              hasPlaceholderText ? placeholderText.c_str() : nullptr, sizeScale);
    copy->copyLabelFields(*this);
    return copy;
}
