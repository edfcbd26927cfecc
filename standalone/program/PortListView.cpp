/*
 * Draws a scrolling list of ports with check boxes and turns a press on a box into a call of
 * onToggle. The scroll state is topRow_, the first row shown; the scroll bar, the thumb and the
 * box positions are worked out from it, the number of entries and the view's size each time they
 * are needed. Drawing and hit testing share these rectangles, so a change to the layout moves both
 * together. Paging, dragging and the wheel change topRow_ through scrollTo(), which keeps it in
 * range, and setEntries() clamps it again when the list changes.
 */
#include "standalone/program/PortListView.h"

#include <algorithm>
#include <cmath>

#include "kit/gui/CDrawContext.h"
#include "standalone/program/DialogControls.h"
#include "standalone/program/DialogUnits.h"

namespace standalone {

namespace {

constexpr CColor kListBackground{255, 255, 255, 255};
constexpr CColor kBorderColour{122, 122, 122, 255};
constexpr CColor kTrackColour{225, 225, 225, 255};
constexpr CColor kThumbColour{170, 170, 170, 255};
// Lower limit of the thumb's height in pixels, so that it can still be grabbed in a long list.
constexpr int kMinThumb = 12;

}  // namespace

PortListView::PortListView(const CRect& size) : CView(size) {}

CRect PortListView::inner() const {
    return CRect(size.left + 1, size.top + 1, size.right - 1, size.bottom - 1);
}

// Compares pixels: with 100 inside the border, 6 rows take 96 and need no bar, while 7 take 112
// and do.
bool PortListView::hasScrollBar() const {
    return int(entries_.size()) * kRowHeight > int(inner().height());
}

CRect PortListView::rowsArea() const {
    CRect r = inner();
    if (hasScrollBar()) r.right -= kScrollBarWidth;
    return r;
}

CRect PortListView::trackRect() const {
    const CRect r = inner();
    return CRect(r.right - kScrollBarWidth, r.top, r.right, r.bottom);
}

// Whole rows only, so 100 pixels give 100 / 16 = 6. The minimum of 1 keeps a press on the track
// moving even in a very low view.
int PortListView::visibleRows() const {
    return std::max(1, int(inner().height()) / kRowHeight);
}

// The last position that still fills the view: 20 entries with 6 visible give 14, and a list that
// fits gives 0.
int PortListView::maxTopRow() const {
    return std::max(0, int(entries_.size()) - visibleRows());
}

void PortListView::scrollTo(int row) {
    const int wanted = std::clamp(row, 0, maxTopRow());
    if (wanted == topRow_) return;
    topRow_ = wanted;
    invalid();
}

// The thumb's share of the track is the visible share of the rows. With a 100-pixel track, 20
// entries and 6 visible it is 30 high and has 70 to travel, so topRow_ 7 of 14 puts it 35 below
// the track's top.
CRect PortListView::thumbRect() const {
    const CRect track = trackRect();
    const int total = int(entries_.size());
    if (total <= 0) return track;
    const float height =
        std::max(float(kMinThumb), track.height() * float(visibleRows()) / float(total));
    const int range = maxTopRow();
    const float travel = track.height() - height;
    const float top = track.top + (range > 0 ? travel * float(topRow_) / float(range) : 0.0f);
    return CRect(track.left, top, track.right, top + height);
}

void PortListView::setEntries(std::vector<PortListEntry> entries) {
    entries_ = std::move(entries);
    // Clamped after the new entries are in place, since maxTopRow() depends on them. A drag in
    // progress is dropped, because its thumb may have changed size and position.
    topRow_ = std::clamp(topRow_, 0, maxTopRow());
    draggingThumb_ = false;
    invalid();
}

CRect PortListView::boxRect(int row) const {
    const int shown = row - topRow_;
    // The extra row lets a partly visible last row have a box; the test against area.bottom below
    // then rejects a box that would start under the list.
    if (row < 0 || row >= int(entries_.size()) || shown < 0 || shown >= visibleRows() + 1)
        return CRect();
    const CRect area = rowsArea();
    // Centres the box in its row: (16 - 13) / 2 leaves 1 pixel above it.
    const float top = area.top + float(shown * kRowHeight + (kRowHeight - kBoxSize) / 2);
    if (top >= area.bottom) return CRect();
    return CRect(area.left + kBoxLeft, top, area.left + kBoxLeft + kBoxSize, top + kBoxSize);
}

void PortListView::draw(CDrawContext* context) {
    context->setFillColor(kListBackground);
    context->fillRect(size);
    context->setFrameColor(kBorderColour);
    context->drawRect(CRect(size.left, size.top, size.right - 1, size.bottom - 1));

    const CRect area = rowsArea();
    const CRect oldClip = context->getClipRect();
    // Keeps a cut-off last row and long names off the border and the scroll bar. The old clip must
    // be back before the bar is drawn, as the bar lies outside this area.
    context->setClipRect(area);
    context->setFont(kDialogFontName, kDialogFontSize);
    for (int row = topRow_; row < int(entries_.size()); ++row) {
        const float top = area.top + float((row - topRow_) * kRowHeight);
        if (top >= area.bottom) break;
        const PortListEntry& entry = entries_[std::size_t(row)];
        const CRect box = boxRect(row);
        context->setFillColor(kListBackground);
        context->fillRect(box);
        context->setFrameColor(kTextColour);
        context->drawRect(CRect(box.left, box.top, box.right - 1, box.bottom - 1));
        if (entry.open) {
            // A tick inside the box.
            const float x = box.left;
            const float y = box.top;
            context->setLineWidth(2);
            context->moveTo(CPoint(x + 3, y + 6));
            context->lineTo(CPoint(x + 5, y + 9));
            context->lineTo(CPoint(x + 10, y + 3));
            // Back to 1, because the next row's box is outlined with the same context.
            context->setLineWidth(1);
        }
        context->setFontColor(kTextColour);
        const CRect text(area.left + kTextLeft, top, area.right, top + kRowHeight);
        context->drawString(entry.name.c_str(), text, kLeftText);
    }
    context->setClipRect(oldClip);

    if (hasScrollBar()) {
        context->setFillColor(kTrackColour);
        context->fillRect(trackRect());
        context->setFillColor(kThumbColour);
        const CRect thumb = thumbRect();
        context->fillRect(CRect(thumb.left + 2, thumb.top + 1, thumb.right - 2, thumb.bottom - 1));
    }
    setDirty(false);
}

CMouseEventResult PortListView::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    if ((buttons & kLButton) == 0 || !size.pointInside(where)) return kMouseEventNotHandled;
    // The scroll bar is tested before the rows. Only a press on the thumb asks for the moves and
    // the release that follow; other presses inside the view are finished here.
    if (hasScrollBar() && trackRect().pointInside(where)) {
        const CRect thumb = thumbRect();
        if (thumb.pointInside(where)) {
            draggingThumb_ = true;
            // Keeping the grabbed point under the pointer stops the thumb from jumping at the
            // first move.
            dragOffset_ = where.y - thumb.top;
            return kMouseEventHandled;
        }
        // A press on the track pages towards it.
        scrollTo(topRow_ + (where.y < thumb.top ? -visibleRows() : visibleRows()));
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const CRect area = rowsArea();
    if (!area.pointInside(where)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // A press 37 pixels below the top with topRow_ 5 is row 5 + floor(37 / 16) = 7.
    const int row = topRow_ + int(std::floor((where.y - area.top) / float(kRowHeight)));
    if (row < 0 || row >= int(entries_.size()))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!boxRect(row).pointInside(where)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    PortListEntry& entry = entries_[std::size_t(row)];
    entry.open = !entry.open;
    invalid();
    // A copy: the handler may refill the list.
    const std::string name = entry.name;
    const bool enable = entry.open;
    // An entry without an index of its own, marked by a negative value, is reported by its row.
    // All three arguments are taken before the call, since setEntries() would leave the entry
    // reference dangling.
    const std::int32_t index = entry.index >= 0 ? entry.index : std::int32_t(row);
    if (onToggle) onToggle(index, name, enable);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult PortListView::onMouseMoved(CPoint& where, const std::int32_t&) {
    if (!draggingThumb_) return kMouseEventNotHandled;
    const CRect track = trackRect();
    const CRect thumb = thumbRect();
    const float travel = track.height() - thumb.height();
    // Zero travel would divide by zero. With 70 pixels of travel and a last position of 14, a
    // thumb top 20 below the track's top gives 20 / 70 * 14 = 4.
    if (travel > 0) {
        const float top = std::clamp(where.y - dragOffset_, track.top, track.top + travel);
        scrollTo(int(std::lround((top - track.top) / travel * float(maxTopRow()))));
    }
    return kMouseEventHandled;
}

CMouseEventResult PortListView::onMouseUp(CPoint&, const std::int32_t&) {
    if (!draggingThumb_) return kMouseEventNotHandled;
    draggingThumb_ = false;
    return kMouseEventHandled;
}

bool PortListView::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
                           const std::int32_t&) {
    if (axis != kMouseWheelAxisY) return false;  // no horizontal scrolling
    // A distance of 1 moves up 3 rows and -1 moves down 3. One that rounds to 0 moves nothing but
    // still counts as handled.
    const int steps = int(std::lround(distance));
    if (steps == 0) return true;
    scrollTo(topRow_ - steps * kWheelRows);
    return true;
}

}  // namespace standalone
