#pragma once
// Gain-reduction displays: a vertical bar (GainReductionMeter) and a horizontal strip
// (GainReductionStrip), each with a held minimum line and a dB readout of that minimum.
//
// Gains are linear (1.0 = no reduction). The smallest gain given to setGain is held for
// kHoldMs milliseconds of platform::tickCountMs (or until a left click); each draw after that
// lets the held gain follow the current one again. The owner feeds the gain.

#include <cstdint>

#include "kit/gui/CControl.h"

struct TrueTypeFont;

// What both displays share: the gains, the hold and the font.
class GainReductionDisplay : public CControl {
public:
    static constexpr std::uint64_t kHoldMs = 5000;

    // Gain and held gain 1, no hold pending. The scales size the vertical display's geometry.
    GainReductionDisplay(const CRect& size, CControlListener* listener, std::int32_t tag,
                         const TrueTypeFont* font, float barScale, float labelScale);

    // Left button: the held gain drops to the current gain at once. Always result 3.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;

    // A new current gain; one below the held gain becomes the held gain for kHoldMs. Marks the
    // display dirty (its old value forced to differ from its value).
    void setGain(float newGain);

    float getGain() const { return gain; }
    float getHeldGain() const { return heldGain; }
    std::uint64_t getHoldUntilMs() const { return holdUntilMs; }
    const TrueTypeFont* getFont() const { return font; }
    float getBarScale() const { return barScale; }
    float getLabelScale() const { return labelScale; }

protected:
    // Step 1 of every draw: after the hold the held gain follows the current gain.
    void releaseExpiredHold();
    // The control fields and the display's own into copy.
    void copyDisplayInto(GainReductionDisplay& copy) const;
    // The readout's dB text (its magnitude, "infdB", or the signed level, "-inf", for a held gain
    // of 0 or less).
    static void formatHeld(float held, bool magnitude, char* out, std::size_t size);

    float gain = 1.0f;
    float heldGain = 1.0f;
    std::uint64_t holdUntilMs = 0;  // platform::tickCountMs time
    const TrueTypeFont* font;
    float barScale;
    float labelScale;
};

// Vertical: the reduction grows downwards from int(17 x labelScale) to the bottom; the readout
// sits on top and a dB scale to the right of the bar.
class GainReductionMeter : public GainReductionDisplay {
public:
    GainReductionMeter(const CRect& size, CControlListener* listener, std::int32_t tag,
                       const TrueTypeFont* font, float barScale = 1.0f, float labelScale = 1.0f);

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    // Distance from the top in the view's own coordinates: k + (H - k) x clamp(1 - g^0.25, 0, 1)
    // with k = int(17 x labelScale). A gain that is not a positive number counts as 0.
    double gainToPosition(double gainValue) const;
};

// Horizontal: the reduction grows to the right over width - 46 pixels; the readout (a magnitude
// in dB) is right-aligned at the right end.
class GainReductionStrip : public GainReductionDisplay {
public:
    GainReductionStrip(const CRect& size, CControlListener* listener, std::int32_t tag,
                       const TrueTypeFont* font);

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    // clamp(1 - g^2, 0, 1) x (W - 46); a gain that is not a number counts as 0.
    double gainToWidth(double gainValue) const;
};
