#pragma once
// The MIDI Setup dialog's port list: one row per system port with a check box and the port's
// display name, one level, scrolled vertically (wheel, scroll bar) and never horizontally. No
// row is ever shown selected. Only a press on a box counts: the box shows the new state at
// once and onToggle asks for it; the next refill shows the real state.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/gui/CView.h"
#include "standalone/StandaloneMIDI.h"

namespace standalone {

class PortListView final : public CView {
public:
    static constexpr int kRowHeight = 16;
    static constexpr int kBoxSize = 13;
    static constexpr int kBoxLeft = 4;  // from the list's inner left edge
    static constexpr int kTextLeft = kBoxLeft + kBoxSize + 5;
    static constexpr int kScrollBarWidth = 16;
    static constexpr int kWheelRows = 3;

    explicit PortListView(const CRect& size);

    // Replaces every row (the dialog's fill); the scroll position stays where it can.
    void setEntries(std::vector<PortListEntry> entries);
    const std::vector<PortListEntry>& entries() const { return entries_; }
    // Called with the row's port index, its display name and the new state of its box.
    std::function<void(std::int32_t index, const std::string& name, bool enable)> onToggle;

    // The first row shown, and how many whole rows fit.
    int topRow() const { return topRow_; }
    int visibleRows() const;
    void scrollTo(int row);
    // The box of a row, in the view's parent coordinates (empty when the row is not shown).
    CRect boxRect(int row) const;
    bool hasScrollBar() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override;

private:
    CRect inner() const;      // inside the border
    CRect rowsArea() const;   // inner less the scroll bar
    CRect trackRect() const;  // the scroll bar
    CRect thumbRect() const;
    int maxTopRow() const;

    std::vector<PortListEntry> entries_;
    int topRow_ = 0;
    bool draggingThumb_ = false;
    float dragOffset_ = 0;  // pointer's distance below the thumb's top
};

}  // namespace standalone
