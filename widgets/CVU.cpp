/*
 * Draws a two-channel level meter in two ways from the same state. The owner writes levels, holds
 * and gain reductions into public fields, and each draw starts with prepareDraw, which applies a
 * recorded size, renders the scale images when scaleDirty is set and settles the holds. CVU then
 * composes the view in outputImage by copying rows from an unlit and a lit picture of the whole
 * meter. CVUScaled instead draws unlitImage, segment strips, rectangles and cached text straight
 * into the context. Gains become rows through the meter curve, counted down from the top of the
 * scale.
 */
#include "widgets/CVU.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/CDIB.h"
#include "editor/CGLContext.h"
#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/StripFont.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "platform/Clock.h"
#include "widgets/DrawingServices.h"
#include "widgets/MeterCurve.h"

namespace {

// Kit colours (red in bits 0-7) for CDIB::drawLine.
constexpr std::uint32_t kitColour(int r, int g, int b) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}
constexpr std::uint32_t kTickColour = kitColour(64, 64, 64);
constexpr std::uint32_t kUnlitColour = kitColour(58, 58, 58);
constexpr std::uint32_t kLitColour = kitColour(87, 133, 166);
constexpr std::uint32_t kReductionColour = kitColour(139, 58, 15);
constexpr std::uint32_t kHighlightColour = kitColour(255, 255, 0);
// Text colours as 0xRRGGBB.
constexpr std::uint32_t kLabelRgb = 0x848484u;
constexpr std::uint32_t kCaptionRgb = 0x404040u;
// This is kReductionColour in the other byte order: 139, 58, 15 is 0x8B, 0x3A, 0x0F. Change both
// together, and the numbers in CVUScaled::draw.
constexpr std::uint32_t kReductionRgb = 0x8B3A0Fu;

// Label values in dB, top to bottom, by scale type; the zoomed scale of type 0 has its own.
constexpr int kLabelCount = 13;
// The row is scaleType & 3. displayOffsetDb is taken off a value before it is placed, so a label
// of 30 with an offset of 12 sits where a gain of 18 dB sits.
constexpr double kLabels[4][kLabelCount] = {
    {18, 14, 10, 5, 0, -6, -12, -20, -28, -39, -53, -73, -107},
    {30, 25, 20, 14, 7, 0, -9, -18, -30, -44, -62, -87, -130},
    {32, 27, 21, 15, 8, 0, -8, -18, -30, -45, -63, -90, -135},
    {38, 33, 28, 22, 16, 9, 0, -9, -20, -34, -51, -76, -118},
};
constexpr double kZoomedLabels[kLabelCount] = {18, 0,  -1, -2,  -3,  -4, -5,
                                               -6, -7, -9, -12, -18, -30};

// The pattern must take exactly one double. The first snprintf only measures and the second
// writes: -6.02 with "%.1f" needs 4 characters and a buffer of 5, whose last byte is cut off
// again.
std::string format(const char* pattern, double value) {
    const int length = std::snprintf(nullptr, 0, pattern, value);
    if (length <= 0) return {};
    std::string text(std::size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, value);
    text.resize(std::size_t(length));
    return text;
}

std::int32_t wholePixels(float from, float to) {
    return std::max<std::int32_t>(0, std::int32_t(to - from));
}

// A position limited to the scale, NaN as its bottom.
double onScale(double position, int scale) {
    // The negated test catches negative numbers and NaN together. NaN has to go before the callers
    // convert to int, where it would be undefined behaviour.
    if (!(position >= 0.0)) return std::isnan(position) ? double(scale) : 0.0;
    return std::min(double(scale), position);
}

}  // namespace

// holdUntilMs starts at the present, so the holds follow the levels from the next clock tick
// unless the owner sets a later time or holdMode 1. scaleHeight may come out zero or negative: a
// view 200 high gets 162 rows, one 38 high gets none.
CVU::CVU(const CRect& size, CControlListener* listener, std::int32_t tag, CDIB* fontStrip,
         std::int32_t zoomTag, bool gainReductionMode)
    : CControl(size, listener, tag, nullptr),
      holdUntilMs(platform::tickCountMs()),
      gainReductionMode(gainReductionMode),
      zoomTag(zoomTag),
      pendingSize(size),
      fontStrip(fontStrip) {
    if (fontStrip) font = std::make_unique<StripFont>(fontStrip);
    width = wholePixels(size.left, size.right);
    scaleHeight = std::int32_t(size.bottom - size.top) - verticalMargin;
    makeImages();
    setDirty(true);
}

// Defined here because the header only declares CDIB and StripFont, and unique_ptr needs the
// complete types to delete its objects.
CVU::~CVU() = default;

// Only the background is filled. The scale images get their pixels from renderScale and
// outputImage from draw, so whoever calls this must also see that scaleDirty is set.
void CVU::makeImages() {
    const int w = wholePixels(size.left, size.right);
    const int h = wholePixels(size.top, size.bottom);
    backgroundImage = std::make_unique<CDIB>(w, h, false);
    litImage = std::make_unique<CDIB>(w, h, false);
    unlitImage = std::make_unique<CDIB>(w, h, false);
    outputImage = std::make_unique<CDIB>(w, h, false);
    backgroundImage->fill(backgroundFillValue.load());
}

double CVU::gainToPosition(double gain) const {
    return meterGainToPosition(gain, scaleHeight, curveExponent, zoomed != 0);
}

double CVU::positionToGain(double position) const {
    return meterPositionToGain(position, scaleHeight, curveExponent, zoomed != 0);
}

float CVU::getZoomAmount() const {
    return zoomed ? float(zoomAmount) : 0.0f;
}

void CVU::setZoom(bool zoom) {
    zoomed = zoom ? 1 : 0;
    zoomAmount = zoomAmountDefault;
    scaleDirty = true;
    setDirty(true);
}

void CVU::resetScale() {
    zoomAmountDefault = 1.5;
    zoomAmount = 1.5;
    curveExponent = 5.6;
    scaleType = 0;
    displayOffsetDb = 0;
    holdHighlight = 0;
    holdMode = 0;
    scaleDirty = true;
    setDirty(true);
}

void CVU::applySize(const CRect& rect, bool invalidate) {
    // The base takes the new rectangle first, because makeImages measures size and not rect.
    CControl::setViewSize(rect, false);
    pendingSize = rect;
    if (invalidate) setDirty(true);
    width = wholePixels(rect.left, rect.right);
    scaleHeight = std::int32_t(rect.bottom - rect.top) - verticalMargin;
    makeImages();
    scaleDirty = true;
}

// Only the last rectangle is kept, so a run of resizes between two draws costs one set of new
// images. Until then size is still the old rectangle.
void CVU::setViewSize(const CRect& rect, bool /*invalidate*/) {
    pendingSize = rect;
    sizeChanged = true;
}

bool CVU::checkUpdate(const CRect& update) const {
    // An update of the new area alone may not overlap the old rectangle in size, and the draw that
    // applies the pending size would then be missed.
    return sizeChanged || update.rectOverlap(size);
}

std::string CVU::readoutText(double gain, double offsetDb) {
    // NaN fails the comparison too, so it never reaches log10. A gain of 0.5 reads -6.0 with an
    // offset of 0 and 6.0 with 12.
    if (!(gain > 0.0)) return "-inf";
    return format("%.1f", 20.0 * std::log10(gain) + offsetDb);
}

void CVU::drawText(CDIB* target, int x, int y, const std::string& text, std::uint32_t rgb) const {
    if (font) font->drawString(target, x, y, text.c_str(), swapRedBlue(rgb), 1.0f);
}

int CVU::textWidth(const std::string& text) const {
    return font ? font->getStringWidth(text.c_str()) : 0;
}

// Builds two pictures that differ only in the colour of the bars, so draw can cut from one to the
// other at any row without breaking ticks or labels. The copy into litImage therefore comes after
// the labels and before the bars.
void CVU::renderScale() {
    if (!scaleDirty) return;
    scaleDirty = false;
    const int w = width;
    const int s = scaleHeight;
    const int m = (w - rightMargin) / 2;
    const PixelRect whole{0, 0, backgroundImage->getWidth(), backgroundImage->getHeight()};
    backgroundImage->copyRectTo(unlitImage.get(), whole, {});

    // Ticks every 3 rows, the longest every 15, leaving a gap around the labels' column.
    for (int l = 0; l <= s; l += 3) {
        // Rows 0, 3, 6, 9 and 12 give the gaps 11, 13, 15, 15, 13, and row 15 starts over. A
        // smaller gap makes a longer tick.
        const int step = (l / 3) % 5;
        const int gap = step == 0 ? 11 : (step == 1 || step == 4) ? 13 : 15;
        const int y = topMargin + 1 + l;
        unlitImage->drawLine(barWidth + tickGap, y, m - gap, y, kTickColour);
        unlitImage->drawLine(m + gap, y, w - 33, y, kTickColour);
    }

    // A zoomed meter of type 1, 2 or 3 keeps its ordinary labels. The mask holds the index within
    // the four rows whatever scaleType contains.
    const bool zoomedTable = zoomed && (scaleType & 3) == 0;
    const double* values = zoomedTable ? kZoomedLabels : kLabels[scaleType & 3];
    for (int i = 0; i <= kLabelCount; ++i) {
        std::string text;
        double gain = 0.0;
        if (i < kLabelCount) {
            text = format("%.0f", values[i]);
            gain = std::pow(10.0, (values[i] - displayOffsetDb) * 0.05);
        } else {
            text = "-inf";
        }
        const double t = meterGainToPosition(gain, s, curveExponent, zoomed != 0);
        // Labels that the zoomed curve puts past the end of the scale would run into the readouts,
        // so they are left out.
        if (zoomed && t > s) continue;
        drawText(unlitImage.get(), (w - rightMargin - textWidth(text)) / 2, int(t + 15), text,
                 kLabelRgb);
    }

    unlitImage->copyRectTo(litImage.get(), whole, {});
    const int rightBar = w - rightMargin - barWidth - 1;  // W - 29 with the default margins
    for (int k = 0; k < s; k += 2) {
        const int y = topMargin + k;
        for (int x0 : {0, rightBar}) {
            unlitImage->drawLine(x0, y, x0 + barWidth, y, kUnlitColour);
            litImage->drawLine(x0, y, x0 + barWidth, y, kLitColour);
        }
    }
}

// Each number is centred near its bar, then pushed back inside the drawing area. At a width of
// 110, a text 24 wide would start at 9 - 12 = -3 on the left and moves to 0. On the right it would
// run from 79 to 103, past the edge at 100, and moves to 76.
void CVU::drawReadouts(int y, const float values[2], double offsetDb, std::uint32_t rgb,
                       const char* caption) {
    const int w = width;
    const std::string left = readoutText(values[0], offsetDb);
    const int leftWidth = textWidth(left);
    drawText(outputImage.get(), std::max(0, 9 - leftWidth / 2), y, left, rgb);

    const std::string right = readoutText(values[1], offsetDb);
    const int rightWidth = textWidth(right);
    int x = w - 9 - rightWidth / 2 - rightMargin;
    if (x + rightWidth > w - rightMargin) x = w - rightMargin - rightWidth;
    drawText(outputImage.get(), x, y, right, rgb);

    drawText(outputImage.get(), (w - rightMargin) / 2 - textWidth(caption) / 2, y, caption,
             kCaptionRgb);
}

// The order matters: the scale must be rendered into the images of the new size, and channel 1 is
// copied last so that a mono meter's second channel gets the hold just updated.
bool CVU::prepareDraw() {
    if (sizeChanged) {
        sizeChanged = false;
        applySize(pendingSize, true);
    }
    // Views under 39 rows have no scale to draw on.
    if (width <= 0 || scaleHeight <= 0 || !outputImage->hasPixels()) return false;

    renderScale();

    // Past the deadline this runs at each draw, so the holds track the current values until the
    // owner moves holdUntilMs ahead. At the deadline itself they still stand.
    if (holdMode != 1 && platform::tickCountMs() > holdUntilMs) {
        for (int c = 0; c < 2; ++c) {
            peakHold[c] = level[c];
            gainReductionHold[c] = gainReduction[c];
        }
    }
    if (channelCount == 1) {
        level[1] = level[0];
        peakHold[1] = peakHold[0];
        gainReduction[1] = gainReduction[0];
        gainReductionHold[1] = gainReductionHold[0];
    }
    return true;
}

// With a null context outputImage is still composed, for getOutputImage to hand out, and the dirty
// flag is still cleared.
void CVU::draw(CDrawContext* context) {
    if (!prepareDraw()) return;
    const int w = width;
    const int s = scaleHeight;

    // Unlit above each level, lit from the level down; the left half shows channel 1.
    const int h = outputImage->getHeight();
    const int half = w / 2;
    // A position of 40.6 plus the margin of 18 is 58.6, cut to 58: rows 0 to 57 come from the
    // unlit picture and the rest from the lit one. The four copies cover the whole view, so
    // nothing of the previous frame stays.
    const int y0 = std::max(0, int(onScale(gainToPosition(level[0]), s) + topMargin));
    const int y1 = std::max(0, int(onScale(gainToPosition(level[1]), s) + topMargin));
    unlitImage->copyRectTo(outputImage.get(), {0, 0, half, y0}, {0, 0});
    litImage->copyRectTo(outputImage.get(), {0, y0, half, h}, {0, y0});
    unlitImage->copyRectTo(outputImage.get(), {half, 0, w, y1}, {half, 0});
    litImage->copyRectTo(outputImage.get(), {half, y1, w, h}, {half, y1});

    // The scale ends at row s + 18, so the numbers start 12 rows below it. Hold mode 2 drops the
    // hold lines but not these readouts.
    drawReadouts(s + 30, peakHold, displayOffsetDb, kLabelRgb, "dB");

    const std::uint32_t holdColour = holdHighlight ? kHighlightColour : kReductionColour;
    const int rightBar = w - rightMargin - barWidth - 1;
    if (holdMode != 2) {
        for (int c = 0; c < 2; ++c) {
            const int y = topMargin + int(onScale(gainToPosition(peakHold[c]), s));
            const int x0 = c == 0 ? 0 : rightBar;
            outputImage->drawLine(x0, y, x0 + barWidth, y, holdColour);
        }
    }

    if (gainReductionMode) {
        // Reduction bars start from the 0 dB row: a gain of 1.0 leaves just that row, 0.5 reaches
        // to the row for -6 dB.
        const int unity = int(gainToPosition(1.0) + topMargin);
        const int columns[2] = {barWidth + tickGap, w - 40};
        for (int c = 0; c < 2; ++c) {
            const int yg = topMargin + int(onScale(gainToPosition(gainReduction[c]), s));
            for (int x = columns[c]; x <= columns[c] + 7; ++x)
                outputImage->drawLine(x, unity, x, yg, kReductionColour);
            if (holdMode != 2) {
                const int yh = topMargin + int(onScale(gainToPosition(gainReductionHold[c]), s));
                outputImage->drawLine(columns[c], yh, columns[c] + 7, yh, holdColour);
            }
        }
        // A reduction is a ratio, so displayOffsetDb is not added: 0.5 reads -6.0 at any offset.
        drawReadouts(1, gainReductionHold, 0.0, kReductionRgb, "GR");
    }

    outputImage->setDirty(true);
    if (context) outputImage->draw(context, size);
    setDirty(false);
}

CMouseEventResult CVU::onMouseDown(CPoint& /*where*/, const std::int32_t& buttons) {
    if (buttons & kLButton) {
        for (int c = 0; c < 2; ++c) {
            peakHold[c] = level[c];
            gainReductionHold[c] = gainReduction[c];
        }
    }
    if (zoomTag > 0 && (buttons & (kDoubleClick | kRButton | kApple))) {
        zoomAmount = zoomAmountDefault;
        scaleDirty = true;
        zoomed = zoomed ? 0 : 1;
        setDirty(true);
        if (listener) {
            // The listener is handed only the control, so tag and value carry the zoom tag and
            // state during the call. zoomed has already switched by then, and anything the
            // listener writes to tag or value is undone by the restore.
            const std::int32_t ownTag = tag;
            const float ownValue = value;
            tag = zoomTag;
            value = zoomed ? 1.0f : 0.0f;
            listener->valueChanged(this);
            tag = ownTag;
            value = ownValue;
        }
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CVU::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CVU") == 0) || CControl::isTypeOf(name);
}

CView* CVU::newCopy() const {
    auto* copy = new CVU(size, listener, tag, fontStrip, zoomTag, gainReductionMode);
    copyStateTo(*copy);
    return copy;
}

// What the constructor sets, such as zoomTag and gainReductionMode, is not repeated here; a new
// state field has to be added by hand. scaleDirty is true in a newly made meter, so its scale is
// rendered with the copied settings.
void CVU::copyStateTo(CVU& target) const {
    CVU* copy = &target;
    copyControlStateTo(*copy);
    copy->channelCount = channelCount;
    for (int c = 0; c < 2; ++c) {
        copy->level[c] = level[c];
        copy->peakHold[c] = peakHold[c];
        copy->gainReduction[c] = gainReduction[c];
        copy->gainReductionHold[c] = gainReductionHold[c];
    }
    copy->scaleType = scaleType;
    copy->displayOffsetDb = displayOffsetDb;
    copy->holdMode = holdMode;
    copy->holdUntilMs = holdUntilMs;
    copy->zoomed = zoomed;
    copy->curveExponent = curveExponent;
    copy->zoomAmountDefault = zoomAmountDefault;
    copy->zoomAmount = zoomAmount;
    copy->barWidth = barWidth;
    copy->tickGap = tickGap;
    copy->rightMargin = rightMargin;
    copy->topMargin = topMargin;
    copy->verticalMargin = verticalMargin;
    copy->holdHighlight = holdHighlight;
    copy->sizeChanged = sizeChanged;
    copy->pendingSize = pendingSize;
}

CVUScaled::CVUScaled(const CRect& size, CControlListener* listener, std::int32_t tag,
                     CDIB* fontStrip, std::int32_t zoomTag, bool gainReductionMode)
    : CVU(size, listener, tag, fontStrip, zoomTag, gainReductionMode),
      textFont(getTrueTypeFont("Montserrat-Bold")) {}

// The slots hold bitmaps from the shared label cache, so they are given back to it and not
// deleted.
CVUScaled::~CVUScaled() {
    for (CDIB*& slot : labelSlots) StaticTextLabelCache::instance().releaseLocked(slot);
}

std::string CVUScaled::scaledReadoutText(double gain, double offsetDb) {
    if (!(gain > 0.0)) return "-inf";
    const double db = 20.0 * std::log10(gain) + offsetDb;
    return format(db <= -100.0 ? "%.0f" : "%.1f", db);
}

void CVUScaled::makeStrips(int w, int h, float scale) {
    if (litStrip && unlitStrip && litStrip->getWidth() == w && litStrip->getHeight() == h &&
        unlitStrip->getWidth() == w && unlitStrip->getHeight() == h)
        return;
    litStrip = std::make_unique<CDIB>(w, h, true);
    unlitStrip = std::make_unique<CDIB>(w, h, true);
    // One segment is one device pixel at unit scale: a segment every two, the first centred
    // half a segment below the top.
    const float segment = std::max(1.0f, scale);
    for (CDIB* strip : {litStrip.get(), unlitStrip.get()}) {
        strip->setScale(scale);
        strip->setSnapToPixels(1);
        strip->setSnapOutward(1);
    }
    for (float y = segment / 2; y < float(h); y += 2 * segment) {
        drawThickLine(litStrip.get(), 0.0f, y, float(w), y, segment, 87, 133, 166, 1.0f);
        drawThickLine(unlitStrip.get(), 0.0f, y, float(w), y, segment, 58, 58, 58, 1.0f);
    }
}

void CVUScaled::draw(CDrawContext* context) {
    // prepareDraw is tested first, so even a null context applies a pending size and expires the
    // holds, though nothing is drawn.
    if (!prepareDraw() || !context) return;
    const int s = scaleHeight;
    const double levelPositions[2] = {std::max(0.0, double(int(gainToPosition(level[0])))),
                                      std::max(0.0, double(int(gainToPosition(level[1]))))};
    unlitImage->draw(context, size);

    // Strips in device pixels; the pixel scale of an OpenGL context, 1 elsewhere.
    auto* gl = dynamic_cast<CGLContext*>(context);
    const float scale = gl ? gl->getPixelScale() : 1.0f;
    const int stripWidth = std::max(1, int(std::lround(barWidth * scale)));
    const int stripHeight = std::max(1, int(std::lround(s * scale)));
    makeStrips(stripWidth, stripHeight, scale);

    const float left = size.left;
    const float right = size.right;
    const float scaleTop = size.top + topMargin;
    const float barLeft[2] = {left, right - rightMargin - barWidth};
    for (int c = 0; c < 2; ++c) {
        const float y = float(levelPositions[c]);
        const float x = barLeft[c];
        if (y > 0) unlitStrip->draw(context, CRect(x, scaleTop, x + barWidth, scaleTop + y));
        // The offset starts the lit strip y rows down its own pattern, so its segments stay in
        // step with the unlit ones above and do not restart at the level.
        if (y < s)
            litStrip->draw(context, CRect(x, scaleTop + y, x + barWidth, scaleTop + s),
                           CPoint(0, y));
    }

    const CColor reduction(139, 58, 15);
    const CColor hold = holdHighlight ? CColor(255, 255, 0) : reduction;
    const float reductionLeft[2] = {left + barWidth + tickGap, right - 40};
    if (gainReductionMode) {
        context->setFillColor(reduction);
        const float unity = scaleTop + float(gainToPosition(1.0));
        for (int c = 0; c < 2; ++c) {
            const float y = scaleTop + float(onScale(gainToPosition(gainReduction[c]), s));
            context->fillRect(CRect(reductionLeft[c], std::min(unity, y), reductionLeft[c] + 8,
                                    std::max(unity, y)));
        }
    }
    if (holdMode != 2) {
        context->setFillColor(hold);
        for (int c = 0; c < 2; ++c) {
            const float y = scaleTop + float(onScale(gainToPosition(peakHold[c]), s));
            context->fillRect(CRect(barLeft[c], y, barLeft[c] + barWidth + 1, y + 1));
            if (gainReductionMode) {
                const float g = scaleTop + float(onScale(gainToPosition(gainReductionHold[c]), s));
                context->fillRect(CRect(reductionLeft[c], g, reductionLeft[c] + 8, g + 1));
            }
        }
    }

    const bool zoomedTable = zoomed && (scaleType & 3) == 0;
    const double* values = zoomedTable ? kZoomedLabels : kLabels[scaleType & 3];
    for (int i = 0; i <= kLabelCount; ++i) {
        std::string text = "-inf";
        double gain = 0.0;
        if (i < kLabelCount) {
            text = format("%.0f", values[i]);
            gain = std::pow(10.0, (values[i] - displayOffsetDb) * 0.05);
        }
        const double t = gainToPosition(gain);
        if (zoomed && t > s) continue;
        const float row = scaleTop + float(t);
        ::drawText(context, CRect(left, row - 4, right - rightMargin, row + 10), textFont,
                   text.c_str(), 10.0f, kTextCentre, false, kLabelRgb, &labelSlots[i]);
    }

    const float readoutTop = size.top + s + 26;
    const float readoutHeight = size.bottom - readoutTop;
    // Each call takes three slots in a row for left, right and caption: 14 to 16 for the peaks, 17
    // to 19 for the reductions. The scale labels use 0 to 13, so another text needs a larger
    // kSlotCount.
    auto readouts = [&](float top, const float gains[2], double offsetDb, std::uint32_t rgb,
                        const char* caption, int firstSlot) {
        const CRect columns[2] = {CRect(left, top, left + 25, top + readoutHeight),
                                  CRect(right - 35, top, right - rightMargin, top + readoutHeight)};
        for (int c = 0; c < 2; ++c) {
            const std::string text = scaledReadoutText(gains[c], offsetDb);
            ::drawText(context, columns[c], textFont, text.c_str(), 10.0f, kTextCentre, false, rgb,
                       &labelSlots[firstSlot + c]);
        }
        ::drawText(context, CRect(left, top, right - rightMargin, top + readoutHeight), textFont,
                   caption, 10.0f, kTextCentre, false, kCaptionRgb, &labelSlots[firstSlot + 2]);
    };
    readouts(readoutTop, peakHold, displayOffsetDb, kLabelRgb, "dB", 14);
    if (gainReductionMode) readouts(size.top + 1, gainReductionHold, 0.0, kReductionRgb, "GR", 17);
    setDirty(false);
}

bool CVUScaled::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CVUScaled") == 0) || CControl::isTypeOf(name);
}

// Strips and label slots are not copied; the new meter fills its own when it is drawn.
CView* CVUScaled::newCopy() const {
    auto* copy = new CVUScaled(size, listener, tag, fontStrip, zoomTag, gainReductionMode);
    copyStateTo(*copy);
    return copy;
}
