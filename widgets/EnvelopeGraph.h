#pragma once
// An envelope drawn as a chain of breakpoints joined by lines. Each breakpoint after the fixed
// origin is bound to up to two device parameters: a time parameter that moves it right and a
// level parameter that moves it up. Dragging a breakpoint edits its parameters (one undo group
// per drag); a default-value click resets them (one undo group); a press on a breakpoint also
// reports its index under the graph's own tag so the editor can select it.
//
// Values, defaults and undo groups come from the plug-in object; link flags through a query the
// creator binds (a product's link state), so the graph serves any product. Breakpoints move only
// when someone raises refreshPositions after the new values are in the plug-in object; the next
// draw takes the flag and re-reads every value.
//
// Units: breakpoint positions, spans and handleSize are view units, relative to the view's
// top-left. The outline, the joining lines and the handles are drawn on every path; the outline
// lies on the view's edge pixels.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/AtomicFlag.h"
#include "faces/nControlMouse.h"
#include "kit/gui/CControl.h"

class CDIB;
class PlugBase;

class EnvelopeGraph : public CControl, public nControlMouse {
public:
    // Answers whether a parameter id is marked linked (a product's link flags).
    using LinkQuery = std::function<bool(std::int32_t id)>;

    struct Breakpoint {
        std::int32_t timeParam = -1;   // -1: none
        std::int32_t levelParam = -1;  // -1: none
        float x = 0.0f;
        float y = 0.0f;
        float xOffset = 0.0f;    // gap after the previous breakpoint at time 0
        float levelBase = 0.0f;  // height above the bottom at level 0
        float timeSpan = 0.0f;   // travel of time 0..1 (0 or less: the time never moves it)
        float levelSpan = 0.0f;  // travel of level 0..1 (0 or less: the level never moves it)
    };

    // Handle colours, kit order (red in the low byte): normal, selected, origin, linked.
    static constexpr std::uint32_t kHandleColours[4] = {0xffc6af8bu, 0xffccccccu, 0xff808080u,
                                                        0xff328185u};
    enum HandleImage { kNormalHandle, kSelectedHandle, kOriginHandle, kLinkedHandle };

    // plug is not owned and may be null (values and defaults then read 0, no undo groups).
    EnvelopeGraph(const CRect& size, CControlListener* listener, std::int32_t tag, PlugBase* plug);
    // A graph removed or destroyed mid-drag closes the drag's edit gestures and undo group.
    ~EnvelopeGraph() override;
    bool removed(CView* parent) override;

    // Appends a breakpoint; the four fractions are of the graph rectangle's width (x0, x1) and
    // height (levelLow, levelHigh). It is placed by the parameters' default values.
    void addPoint(std::int32_t timeParam, std::int32_t levelParam, float x0, float levelLow,
                  float x1, float levelHigh);
    // The link flags the handles show; unset, nothing is linked.
    void setLinkQuery(LinkQuery query) { linkQuery = std::move(query); }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    bool isTypeOf(const char* name) const override;
    // Same settings and breakpoints; the copy builds its own handle images when first drawn.
    CView* newCopy() const override;
    // Stores v; the breakpoint drawn as selected becomes int(v).
    void setValue(float v) override;

    // The breakpoint nearest to p (view-local) within handleSize / 2, never the origin; -1 when
    // there is none.
    std::int32_t nearestPoint(const CPoint& p) const;

    const std::vector<Breakpoint>& getPoints() const { return points; }
    std::int32_t getSelectedIndex() const { return selectedIndex; }
    std::int32_t getDragIndex() const { return dragIndex; }
    std::int32_t getGraphTag() const { return graphTag; }
    std::int32_t getDragMode() const { return dragMode; }
    bool isDragging() const { return dragging; }
    float getHandleSize() const { return handleSize; }
    const CRect& getGraphRect() const { return graphRect; }
    std::int32_t getBuiltHandleSize() const { return builtHandleSize; }
    const CDIB* getHandleBitmap(int which) const { return handleBitmaps[std::size_t(which)].get(); }

    // Raised (0 -> 1, from any thread) by whoever changed a bound parameter; taken by draw.
    AtomicFlag refreshPositions;

protected:
    // A parameter's current normalised value and default; ids below 0 (none) read 0.
    float valueOf(std::int32_t id) const;
    float defaultOf(std::int32_t id) const;
    bool isLinked(std::int32_t id) const;
    // Every breakpoint after the origin placed by the current values, left to right.
    void updatePositions();
    // Ends an open drag as the release does: edit gestures, undo group, tag, pointer.
    void closeDrag();
    // The frame's editor gesture of a parameter (none for -1).
    void frameBeginEdit(std::int32_t id);
    void frameEndEdit(std::int32_t id);

    std::array<std::unique_ptr<CDIB>, 4> handleBitmaps;
    float handleSize = 6.0f;
    std::int32_t builtHandleSize = 0;  // device pixels the images were built for
    float lastX = 0.0f;
    float lastY = 0.0f;
    float fineAnchorX = 0.0f;
    float fineAnchorY = 0.0f;
    std::vector<Breakpoint> points;  // [0] is the origin
    std::int32_t dragIndex = -1;
    std::int32_t selectedIndex = -1;
    std::int32_t graphTag = 0;
    std::int32_t dragTimeParam = -1;
    std::int32_t dragLevelParam = -1;
    std::int32_t dragMode = 0;  // 0x02 left, | 0x10 fine
    bool dragging = false;
    PlugBase* plug = nullptr;
    CRect graphRect;
    LinkQuery linkQuery;
};
