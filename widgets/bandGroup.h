#pragma once
// A band of controls that shows its children only while it is on (value 1); off (value 0) it is
// a dark rounded face under a grey bar, and takes no press but a double-click, which turns it on
// (a double-click on no child turns it off again). The bar carries the band's colour while on.

#include <atomic>
#include <cstdint>
#include <memory>

#include "faces/nCanDisable.h"
#include "faces/nCanLink.h"
#include "faces/nCanMIDILearn.h"
#include "widgets/nPage.h"

class CControlListener;
class CDIB;

class bandGroup : public nPage, public nCanDisable, public nCanMIDILearn, public nCanLink {
public:
    // barColour 0xAARRGGBB (drawn opaque); the listener hears the toggles under tag.
    bandGroup(const CRect& size, CFrame* frame, std::int32_t tag, CControlListener* listener,
              std::uint32_t barColour);
    ~bandGroup() override;

    // Rebuilds stale faces; on, the background and the children; off, the background only.
    void drawRect(CDrawContext* context, const CRect& update) override;
    // Disabled: 3. On: the children first (any answer but 2 stands). Then a double-click
    // toggles the band inside an edit gesture of its tag and answers 3; anything else 2.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // Off, the hidden children take no wheel step.
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const std::int32_t& buttons) override;
    // The faces are rebuilt for the new size at the next draw.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // The back and front faces, then the bar over (1, 1)-(W - 1, 1 + bar height).
    void drawBackgroundRect(CDrawContext* context, const CRect& update) override;
    // Stores the value (0 off, anything else on); the bar is rebuilt at the next draw.
    void setValue(float value) override;

    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;

    std::uint32_t getBarColour() const { return barColour; }
    // floor(height x 23 / 237), set when the faces are built.
    std::int32_t getBarHeight() const { return barHeight; }
    CControlListener* getListener() const { return listener; }
    bool areFacesStale() const { return facesStale; }

private:
    void buildFaces();
    void buildBarFace();

    std::unique_ptr<CDIB> backFace;
    std::unique_ptr<CDIB> frontFace;
    std::unique_ptr<CDIB> barFace;
    std::int32_t barHeight = 0;
    std::uint32_t barColour;
    CControlListener* listener;
    // Set on the GUI thread, taken by the drawing thread, which alone builds the faces.
    std::atomic<bool> facesStale{true};
    std::atomic<bool> barStale{true};
};
