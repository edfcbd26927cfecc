#pragma once
// A two-channel level meter: bars on a decibel scale, peak-hold lines, peak readouts, optional
// gain-reduction bars with their holds and readouts, and a zoomed scale a click can switch on.
// Everything is drawn in software into view-sized images and shown in one piece; the text uses
// the pixel font of a bitmap strip.
//
// Gains are linear (1.0 = 0 dB, 8.0 the top of every scale). Positions are pixels down from the
// top of the scale, which starts 18 rows below the view's top and is scaleHeight rows long; the
// 38 rows outside it hold the readouts. The meter only displays: its owner writes the levels,
// holds and gain reductions below and sets the control dirty.

#include <cstdint>
#include <memory>
#include <string>

#include "kit/gui/CControl.h"

class CDIB;
class StripFont;

class CVU : public CControl {
public:
    // fontStrip: the pixel font's strip (not owned, it outlives the meter; null: no text).
    // zoomTag: tag a click that switches the zoom reports under (0 or less: no switching).
    CVU(const CRect& size, CControlListener* listener, std::int32_t tag, CDIB* fontStrip,
        std::int32_t zoomTag, bool gainReductionMode);
    ~CVU() override;
    CVU(const CVU&) = delete;
    CVU& operator=(const CVU&) = delete;

    void draw(CDrawContext* context) override;
    // True while a size is pending, else when the rectangle overlaps the view.
    bool checkUpdate(const CRect& update) const override;
    // Left button: every hold takes its current value. Double-click, right button or kApple on
    // a meter with a zoom tag: the zoom toggles and the listener hears of it under the zoom
    // tag with the new state (1 or 0) as the value; tag and value are restored afterwards.
    // Always 3.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Only records the size; the next draw applies it.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // The pending size (the new one at once after setViewSize).
    const CRect& getViewSize() const { return pendingSize; }
    CRect& getViewSize(CRect& rect) const { return rect = pendingSize; }
    bool isTypeOf(const char* name) const override;
    // The copy has images of its own and a font of its own over the same strip.
    CView* newCopy() const override;

    virtual double gainToPosition(double gain) const;
    virtual double positionToGain(double position) const;
    // Renders the scale images when scaleDirty is set, and clears it.
    virtual void renderScale();
    virtual void setZoom(bool zoom);
    virtual std::int32_t isZoomed() const { return zoomed; }
    // zoomAmount while zoomed, else 0.
    virtual float getZoomAmount() const;
    // The size becomes rect: new images at the new size, the scale to be rendered again.
    virtual void applySize(const CRect& rect, bool invalidate);

    // Back to the default scale: zoom amounts 1.5, exponent 5.6, scale type, display offset,
    // hold highlight and hold mode 0.
    void resetScale();

    // The texts the readouts show for a gain: "-inf" for silence (0, and also a negative or
    // NaN gain, which have no level), else 20 log10(gain) + offsetDb with one decimal.
    static std::string readoutText(double gain, double offsetDb);

    // Owner-written state, in gains unless said otherwise.
    std::int32_t channelCount = 2;  // 1: channel 2 shows channel 1 at each draw
    float level[2] = {0.0f, 0.0f};
    float peakHold[2] = {0.0f, 0.0f};
    float gainReduction[2] = {1.0f, 1.0f};  // 1.0 = no reduction
    float gainReductionHold[2] = {1.0f, 1.0f};
    std::int32_t scaleType = 0;        // label table row (two low bits)
    std::int32_t displayOffsetDb = 0;  // added to the peak readouts, taken off the labels' gains
    // 0: holds expire; 1: holds never expire; 2: holds expire and no hold lines are drawn.
    std::int32_t holdMode = 0;
    // platform::tickCountMs time after which each draw resets the holds to the current values.
    std::uint64_t holdUntilMs = 0;
    bool scaleDirty = true;
    bool gainReductionMode = false;
    std::int32_t zoomed = 0;
    std::int32_t zoomTag = 0;
    double curveExponent = 5.6;
    double zoomAmountDefault = 1.5;
    double zoomAmount = 1.5;
    std::int32_t width = 0;
    std::int32_t scaleHeight = 0;
    std::int32_t barWidth = 19;
    std::int32_t tickGap = 4;
    std::int32_t rightMargin = 10;
    std::int32_t topMargin = 18;
    std::int32_t verticalMargin = 38;
    std::int32_t holdHighlight = 0;  // non-zero: hold lines in yellow
    bool sizeChanged = false;
    CRect pendingSize;

    CDIB* getOutputImage() const { return outputImage.get(); }
    CDIB* getUnlitImage() const { return unlitImage.get(); }
    CDIB* getLitImage() const { return litImage.get(); }
    const StripFont* getFont() const { return font.get(); }
    const CDIB* getFontStrip() const { return fontStrip; }

protected:
    // What every draw does first: applies a pending size, renders the scale, expires the holds
    // and copies channel 1 into channel 2 of a mono meter. False when there is nothing to draw.
    bool prepareDraw();
    // Copies the control's value range and every meter member (not the images) into target.
    void copyStateTo(CVU& target) const;
    // Deletes and makes the four images at the view's size; the background cleared.
    void makeImages();
    // Draws text with the pixel font (nothing without one); colour 0xRRGGBB.
    void drawText(CDIB* target, int x, int y, const std::string& text, std::uint32_t rgb) const;
    int textWidth(const std::string& text) const;
    // The peak or gain-reduction readouts of both channels and the caption between them.
    void drawReadouts(int y, const float values[2], double offsetDb, std::uint32_t rgb,
                      const char* caption);

    CDIB* fontStrip = nullptr;
    std::unique_ptr<CDIB> backgroundImage;
    std::unique_ptr<CDIB> litImage;
    std::unique_ptr<CDIB> unlitImage;
    std::unique_ptr<CDIB> outputImage;
    std::unique_ptr<StripFont> font;
};

struct TrueTypeFont;

// The same meter drawn straight into a scaled drawing context: the rendered scale as its
// background, the bars from two segment strips made in device pixels, the gain-reduction bars and
// holds as rectangles, and the labels and readouts in TrueType text.
class CVUScaled : public CVU {
public:
    CVUScaled(const CRect& size, CControlListener* listener, std::int32_t tag, CDIB* fontStrip,
              std::int32_t zoomTag, bool gainReductionMode);
    ~CVUScaled() override;

    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;

    // The readout text: "%.1f", "%.0f" from -100 dB down, "-inf" for silence.
    static std::string scaledReadoutText(double gain, double offsetDb);

    CDIB* getLitStrip() const { return litStrip.get(); }
    CDIB* getUnlitStrip() const { return unlitStrip.get(); }

protected:
    // Makes the strips again when missing or not w x h device pixels.
    void makeStrips(int w, int h, float scale);

    const TrueTypeFont* textFont = nullptr;
    // Label cache slots: 14 scale labels, then the two peak readouts, "dB", the two
    // gain-reduction readouts and "GR".
    static constexpr int kSlotCount = 20;
    CDIB* labelSlots[kSlotCount] = {};
    std::unique_ptr<CDIB> litStrip;
    std::unique_ptr<CDIB> unlitStrip;
};
