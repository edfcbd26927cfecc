/*
 * Draws a gain-reduction bar, a one-pixel line at the held minimum and a dB readout, in a vertical
 * and a horizontal form. The shared base takes gains through setGain, keeps the smallest one with
 * a deadline, and formats the readout. Both draw methods first let an expired hold go, then paint
 * in coordinates relative to the view, and finally clear the dirty state that setGain raised.
 */
#include "widgets/GainReductionMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kit/gui/CDrawContext.h"
#include "platform/Clock.h"
#include "widgets/DrawingServices.h"

namespace {

const CColor kBarColour(139, 58, 15, 255);
constexpr std::uint32_t kReadoutColour = 0x8B3A0F;  // 0xRRGGBB, the bar's colour
constexpr std::uint32_t kScaleColour = 0x666666;

double clamp01(double v) {
    // NaN lands on 0 as well.
    return v > 0.0 ? std::min(v, 1.0) : 0.0;
}

bool named(const char* name, const char* own) {
    return name && std::strcmp(name, own) == 0;
}

// Moves the context's offset to the view's top-left corner for the scope.
class OwnCoordinates {
public:
    OwnCoordinates(CDrawContext* context, const CRect& size)
        : context_(context), saved_(context->getOffset()) {
        // The view's corner is added to the offset already in the context, so an offset set by a
        // parent still counts. The destructor puts the saved offset back, so the context must
        // outlive this object.
        context_->setOffset(CPoint(saved_.x + size.left, saved_.y + size.top));
    }
    ~OwnCoordinates() { context_->setOffset(saved_); }
    OwnCoordinates(const OwnCoordinates&) = delete;
    OwnCoordinates& operator=(const OwnCoordinates&) = delete;

private:
    CDrawContext* context_;
    CPoint saved_;
};

void fill(CDrawContext* context, float left, float top, float right, float bottom) {
    // An empty bar is skipped here: at gain 1 its start and end coincide.
    if (right <= left || bottom <= top) return;
    context->setFillColor(kBarColour);
    context->drawRect(CRect(left, top, right, bottom), kDrawFilled);
}

}  // namespace

// -- GainReductionDisplay ------------------------------------------------------------------------

GainReductionDisplay::GainReductionDisplay(const CRect& size, CControlListener* listener,
                                           std::int32_t tag, const TrueTypeFont* font,
                                           float barScale, float labelScale)
    : CControl(size, listener, tag, nullptr),
      font(font),
      barScale(barScale),
      labelScale(labelScale) {}

CMouseEventResult GainReductionDisplay::onMouseDown(CPoint& /*where*/,
                                                    const std::int32_t& buttons) {
    if (buttons & kLButton) {
        // The deadline is left as it was. If the gain rises after the click, the held gain stays
        // at this value until the earlier deadline has passed.
        heldGain = gain;
        setDirty(true);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void GainReductionDisplay::setGain(float newGain) {
    gain = newGain;
    // Only a strictly smaller gain restarts the hold; repeating the held gain does not extend it.
    // A NaN compares false and leaves the held gain alone.
    if (newGain < heldGain) {
        heldGain = newGain;
        holdUntilMs = platform::tickCountMs() + kHoldMs;
    }
    setOldValue(value == -1.0f ? 0.0f : -1.0f);
    setDirty(true);
}

void GainReductionDisplay::releaseExpiredHold() {
    // The deadline itself still belongs to the hold. With no hold pending it is 0, so the held
    // gain simply follows the gain.
    if (platform::tickCountMs() > holdUntilMs) heldGain = gain;
}

void GainReductionDisplay::copyDisplayInto(GainReductionDisplay& copy) const {
    copyControlStateTo(copy);
    copy.gain = gain;
    copy.heldGain = heldGain;
    // The deadline is an absolute time, so the copy's hold ends together with the original's.
    copy.holdUntilMs = holdUntilMs;
}

void GainReductionDisplay::formatHeld(float held, bool magnitude, char* out, std::size_t size) {
    // A held gain of 0 (or a bad negative one) has no finite level.
    if (!(held > 0.0f)) {
        std::snprintf(out, size, "%s", magnitude ? "infdB" : "-inf");
        return;
    }
    // A held gain of 0.5 gives about -6.02 dB, written as "6.0dB" for a magnitude and "-6.0"
    // otherwise.
    const double db = 20.0 * std::log10(double(held));
    if (magnitude)
        std::snprintf(out, size, "%.1fdB", std::fabs(db));
    else
        std::snprintf(out, size, "%.1f", db);
}

// -- GainReductionMeter --------------------------------------------------------------------------

GainReductionMeter::GainReductionMeter(const CRect& size, CControlListener* listener,
                                       std::int32_t tag, const TrueTypeFont* font, float barScale,
                                       float labelScale)
    : GainReductionDisplay(size, listener, tag, font, barScale, labelScale) {}

// With height 117 and labelScale 1, k is 17: gain 1 maps to 17, gain 0.0625 has the fourth root
// 0.5 and maps to 67, and gain 0 maps to 117. The root spreads small gains out, and gains above 1
// stay at 17.
double GainReductionMeter::gainToPosition(double gainValue) const {
    const double height = size.getHeight();
    const int k = int(labelScale * 17.0f);
    const double root = gainValue > 0.0 ? std::pow(gainValue, 0.25) : 0.0;
    return k + (height - k) * clamp01(1.0 - root);
}

void GainReductionMeter::draw(CDrawContext* context) {
    releaseExpiredHold();
    {
        OwnCoordinates own(context, size);
        const float width = size.getWidth(), height = size.getHeight();
        const float barRight = float(int(barScale * 4.0f));
        // The bar hangs from the position of gain 1 down to the current gain, both cut to whole
        // pixels.
        fill(context, 0.0f, float(int(gainToPosition(1.0))), barRight,
             float(int(gainToPosition(gain))));
        const float holdY = float(int(gainToPosition(heldGain)));
        fill(context, 0.0f, holdY, barRight, holdY + 1.0f);

        char text[32];
        formatHeld(heldGain, false, text, sizeof text);
        // The readout's box ends int(38 x labelScale) below the view's top.
        drawText(context, CRect(0.0f, 0.0f, width, float(int(38.0f * labelScale))), font, text,
                 10.0f, kTextCentre, true, kReadoutColour, nullptr);

        const float scaleLeft = float(int(barScale * 9.0f));
        for (const double db : {0.0, -6.0, -12.0, -24.0, -48.0, -96.0}) {
            // Multiplying by 0.05 divides by 20, turning dB into a linear gain. The marks go
            // through the same mapping as the bar, so the two stay aligned: -24 dB is about 0.063,
            // roughly halfway down.
            const double p = gainToPosition(std::pow(10.0, db * 0.05));
            std::snprintf(text, sizeof text, "%.0f", db);
            // The 0 is the one label without a minus sign and starts five units further right.
            const float left = scaleLeft + (db == 0.0 ? 5.0f : 0.0f);
            drawText(context, CRect(left, float(p - 2.0), width, height), font, text, 10.0f,
                     kTextLeft, false, kScaleColour, nullptr);
        }
    }
    setOldValue(value);
    setDirty(false);
}

bool GainReductionMeter::isTypeOf(const char* name) const {
    return named(name, "GainReductionMeter") || CControl::isTypeOf(name);
}

CView* GainReductionMeter::newCopy() const {
    // The constructor takes the settings; copyDisplayInto then adds the control state, gains and
    // hold.
    auto* copy = new GainReductionMeter(size, listener, tag, font, barScale, labelScale);
    copyDisplayInto(*copy);
    return copy;
}

// -- GainReductionStrip --------------------------------------------------------------------------

GainReductionStrip::GainReductionStrip(const CRect& size, CControlListener* listener,
                                       std::int32_t tag, const TrueTypeFont* font)
    : GainReductionDisplay(size, listener, tag, font, 1.0f, 1.0f) {}

double GainReductionStrip::gainToWidth(double gainValue) const {
    // NaN has to be replaced before the clamp. clamp01 would turn it into 0, meaning no reduction,
    // whereas a gain of 0 shows the full bar, as in the vertical meter.
    const double g = std::isnan(gainValue) ? 0.0 : gainValue;
    // At width 146 the bar has 100 units: gain 0.5 gives 1 - 0.25 = 0.75, so 75.
    return clamp01(1.0 - g * g) * (size.getWidth() - 46.0);
}

void GainReductionStrip::draw(CDrawContext* context) {
    releaseExpiredHold();
    {
        OwnCoordinates own(context, size);
        const float width = size.getWidth(), height = size.getHeight();
        fill(context, 0.0f, 7.0f, float(int(gainToWidth(gain))), 11.0f);
        const float holdX = float(int(gainToWidth(heldGain)));
        fill(context, holdX, 7.0f, holdX + 1.0f, 11.0f);

        char text[32];
        formatHeld(heldGain, true, text, sizeof text);
        // The readout takes the last 28 units. The bar stops 46 short of the right edge, which
        // leaves 18 between them.
        drawText(context, CRect(width - 28.0f, 0.0f, width, height - 2.0f), font, text, 11.0f,
                 kTextRight, true, kReadoutColour, nullptr);
    }
    setOldValue(value);
    setDirty(false);
}

bool GainReductionStrip::isTypeOf(const char* name) const {
    return named(name, "GainReductionStrip") || CControl::isTypeOf(name);
}

CView* GainReductionStrip::newCopy() const {
    auto* copy = new GainReductionStrip(size, listener, tag, font);
    copyDisplayInto(*copy);
    return copy;
}
