#pragma once
// Faders drawn as rows of thin lines across the axis: the part from the origin to the value lit
// in a state colour (grey disabled, green in MIDI learn, olive linked, else the line colour), the
// rest dark. Each paints from two cached images of its size, a track face and a value face,
// rebuilt only when the size or the state colour changes. Markers are thicker lines on both
// faces; on a vertical fader they count from the bottom, where the value they mark lights.
//
// A new size given through setViewSize waits for the next draw; getViewSize answers it at once.

#include <cstdint>
#include <memory>
#include <vector>

#include "faces/nCanDisable.h"
#include "faces/nCanLink.h"
#include "widgets/nFader.h"

class CDIB;

class LineFader : public nFader, public nCanDisable, public nCanLink {
public:
    LineFader(const CRect& size, CControlListener* listener, std::int32_t tag, const char* markers,
              std::int32_t style);
    ~LineFader() override;

    void draw(CDrawContext* context) override;
    bool checkUpdate(const CRect& update) const override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // Hide the kit's reads: they answer the latest size given, pending or not.
    const CRect& getViewSize() const { return pendingRect; }
    CRect& getViewSize(CRect& rect) const { return rect = pendingRect; }

    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;

    // Draws both faces afresh at the view's size.
    virtual void rebuildFaces();
    // Multiplies the handle range by factor and returns the new range.
    float scaleRange(float factor);
    // Takes rect as the size at once, rebuilds the faces and sets the range to the new length.
    void applyPendingSize(const CRect& rect);

    // The state colour as 0xRRGGBB.
    std::uint32_t stateColour() const;

    CDIB* getTrackFace() const { return trackFace.get(); }
    CDIB* getValueFace() const { return valueFace.get(); }
    bool isSizePending() const { return sizePending; }
    const std::vector<float>& getDrawnMarkers() const { return drawnMarkers; }
    std::uint32_t getLineColour() const { return lineColour; }
    std::uint32_t getMarkerColour() const { return markerColour; }

protected:
    // The size from pendingRect, the faces dropped; the range follows.
    void takePendingSize();
    // Paints a face (through the editor's bitmap hook when it takes it, else the kit).
    static void paint(CDIB* face, CDrawContext* context, const CRect& rect, const CPoint& offset);

    std::unique_ptr<CDIB> trackFace;
    std::unique_ptr<CDIB> valueFace;
    bool facesStale = true;
    bool sizePending = false;
    CRect pendingRect;
    std::vector<float> drawnMarkers;
    std::uint32_t lineColour = 0x4E9ACC;
    std::uint32_t markerColour = 0x4A210C;
};

// The line fader the products use: faces in device pixels (sharp at any zoom), a background
// colour, and a bipolar form lit from the middle to the value, with the centre line lit.
class SLineFader : public LineFader {
public:
    // backColour: 0xAARRGGBB track fill, 0 for none; lineColour read as 0xRRGGBB.
    SLineFader(const CRect& size, CControlListener* listener, std::int32_t tag, const char* markers,
               std::uint32_t backColour, std::int32_t style, bool bipolar,
               std::uint32_t lineColour);

    void draw(CDrawContext* context) override;
    // The faces are built by draw.
    void rebuildFaces() override {}

    // Latches the bipolar form on: the default value, saved first, becomes 0.5.
    void setBipolar();
    bool isBipolar() const { return bipolar; }
    // The default value before setBipolar: the parameter's own default.
    float getSavedDefault() const { return savedDefault; }
    // Appends marker positions (a comma-separated list) to the drawn markers.
    void setMarkers(const char* text);
    std::uint32_t getBackColour() const { return backColour; }

private:
    void buildFaces(int width, int height, float pixelScale, float texelsPerPoint,
                    std::uint32_t colour);

    std::uint32_t faceKey = 0;
    std::uint32_t backColour;
    bool bipolarDrawn;
    bool bipolar;
    float savedDefault;
};
