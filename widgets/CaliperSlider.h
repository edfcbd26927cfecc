#pragma once
// A vertical fader for a decibel parameter: a caliper-shaped marker carrying the parameter's name
// moves along the level-meter curve, and a value text under it shows (and edits) the value.
//
// The kit value holds the caliper position (0 at the bottom, 1 at the top) after setValue, and
// the parameter value while a drag or wheel step reports it; lastValue always holds the
// parameter value. The caliper's travel is the view's height less 28 pixels.

#include <cstdint>
#include <memory>
#include <string>

#include "faces/nCanLink.h"
#include "widgets/nFader.h"

class CDIB;
class CTTText;
class VGEditor;
struct TrueTypeFont;

class CaliperSlider : public nFader, public nCanLink {
public:
    static constexpr std::size_t kMaxLabelBytes = 35;

    // label null: the parameter's name from the editor. Either way upper-cased and cut to at most
    // kMaxLabelBytes bytes on a character boundary. minDb and maxDb: the plain values at 0 and 1.
    CaliperSlider(const CRect& size, CControlListener* listener, std::int32_t tag, VGEditor* editor,
                  TrueTypeFont* font, float minDb, float maxDb, bool mirrored, const char* label,
                  std::int32_t zoomTag);
    ~CaliperSlider() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void setValue(float u) override;
    void setDefaultValue(float v) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;

    // The caliper position (0 bottom .. 1 top) of a parameter value u, and back.
    float positionOf(float u) const;
    float valueOf(float q) const;
    // Places the caliper (and the value text under it, once attached) at position q.
    void placeCaliper(float q);

    const std::string& getLabel() const { return label; }
    const CRect& getCaliperRect() const { return caliperRect; }
    CTTText* getValueText() const { return valueText.get(); }
    bool isMirrored() const { return mirrored; }
    std::int32_t getZoomTag() const { return zoomTag; }
    // The plain values at the bottom (0) and the top (1).
    float getMinDb() const { return minDb; }
    float getMaxDb() const { return maxDb; }

protected:
    // The label colour, 0xRRGGBB.
    virtual std::uint32_t labelColour() const;
    void drawCaliper(CDrawContext* context);
    // Where the caliper stands now, whichever the kit value holds.
    float currentPosition() const;

    bool mirrored;
    float maxDb;
    float minDb;
    std::string label;
    TrueTypeFont* font;
    CRect caliperRect;
    CDIB* labelBitmap = nullptr;
    std::int32_t zoomTag;
    std::unique_ptr<CTTText> valueText;
    bool valueIsPosition = true;  // whether the kit value holds a position (else a value)
};

// A caliper fader whose label can be drawn in a tint colour.
class TintableCaliperSlider : public CaliperSlider {
public:
    using CaliperSlider::CaliperSlider;
    void setTinted(bool on);
    bool isTinted() const { return tinted; }

protected:
    std::uint32_t labelColour() const override;

    std::uint32_t tintColour = 0x956F4B;
    bool tinted = false;
};
