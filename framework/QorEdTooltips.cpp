// The idle cycle's tooltip steps: the mouseover box that shows a shortened name in full once the
// mouse has rested on it, and the box above a horizontal line fader that shows its value while
// the left button drags it.
//
// Both steps look at the view under the mouse. A table answers the kit's search with itself, so
// the cell under the mouse is looked up inside the table here; the cell's row becomes the table's
// active row while the box takes its value, so per-row texts resolve for that row.
//
// tooltipSource is only ever compared, never used: the view it names may be gone by now.

#include "core/PlugBase.h"
#include "faces/nCanMouseoverTooltip.h"
#include "framework/QorEd.h"
#include "kit/gui/CFrame.h"
#include "tables/nTable.h"
#include "tables/nTableRow.h"
#include "widgets/LineFader.h"
#include "widgets/MouseoverTooltip.h"
#include "widgets/SliderTooltip.h"

namespace {

// Hides a shown box and clears its tag.
template <typename Box>
void hideBox(Box* box) {
    if (!box) return;
    if (box->isVisible()) box->setVisible(false);
    box->setTag(-1);
}

}  // namespace

QorEd::MouseTarget QorEd::viewUnderMouse(const CPoint& where) const {
    MouseTarget target;
    if (!frame) return target;
    CView* view = frame->getViewAt(where, true);
    if (auto* table = dynamic_cast<nTable*>(view)) {
        // The table's own search in its parent's space; over the bar strips it is the table.
        CPoint local = where;
        table->frameToLocal(local);
        view = table->nScrollBox::getViewAt(local, true);
        for (CView* up = view; up && up != table; up = up->getParentView()) {
            if (auto* row = dynamic_cast<nTableRow*>(up)) {
                target.row = row;
                break;
            }
        }
    }
    target.view = view;
    return target;
}

void QorEd::idleMouseoverTooltip(const CPoint& where, std::uint64_t now) {
    MouseoverTooltip* box = mouseoverTooltip;
    if (!box || !frame) return;
    if (editInProgress.load()) {
        // A drag or a press hides the box at once.
        tooltipSource = nullptr;
        if (box->isVisible()) hideBox(box);
        return;
    }
    const MouseTarget target = viewUnderMouse(where);
    nCanMouseoverTooltip* source = dynamic_cast<nCanMouseoverTooltip*>(target.view);
    if (!source) {
        tooltipSource = nullptr;
        if (box->isVisible()) hideBox(box);
        return;
    }
    const bool wants = source->hasMouseoverTooltip();
    if (wants && source != tooltipSource) {
        // The mouse came to rest on a new field: its time starts. A box already shown keeps its
        // text until the mouse reaches a view without a tooltip.
        tooltipSource = source;
        tooltipStartTick = now;
        return;
    }
    if (wants && !box->isVisible() && tooltipStartTick != 0 && now - tooltipStartTick > 1000) {
        const std::int32_t tag = source->getTooltipTag();
        box->setTag(tag);
        CRect band = frame->getViewSize();
        band.bottom = where.y;  // the box draws itself in the band above the mouse
        box->setViewSize(band);
        box->setMouseableArea(band);
        box->setVisible(true);
        nTable* table = target.row ? target.row->getTable() : nullptr;
        if (table) table->setActiveRow(target.row->getRowNumber());
        box->setValue(plug ? plug->getParameter(tag) : 0.0f);
        if (table) table->setActiveRow(-1);
        return;
    }
    if (!wants && box->isVisible()) {
        tooltipSource = nullptr;
        hideBox(box);
    }
}

void QorEd::idleSliderTooltip(const CPoint& where) {
    SliderTooltip* box = sliderTooltip;
    if (!box || !frame || !sliderTooltipsOn.load()) return;
    // The fader's last buttons: a drag with the right button or Apple carries the Apple bit.
    const auto leftHeld = [](const LineFader* f) {
        const std::int32_t held = f->getDragMode();
        return (held & kLButton) != 0 && (held & kApple) == 0;
    };
    LineFader* fader = dynamic_cast<LineFader*>(viewUnderMouse(where).view);
    if (fader && (fader->getStyle() & kVertical) == 0 && leftHeld(fader) && !trackedFader) {
        trackedFader = fader;
        // Above the fader: the bottom 5 pixels above its top, as tall as a line of text and the
        // box's margins; the corner in frame coordinates.
        const CRect& r = fader->CView::getViewSize();
        CRect tip = r;
        tip.offset(0.0f, -(r.height() + 5.0f));
        tip.top = tip.bottom - standardTextSize.load() - 2.0f * SliderTooltip::kMargin;
        CPoint corner(tip.left, tip.top);
        fader->localToFrame(corner);
        tip.moveTo(corner.x, corner.y);
        box->setTag(fader->getTag());
        box->setViewSize(tip);
        box->setVisible(true);
        box->setValue(plug ? plug->getParameter(fader->getTag()) : 0.0f);
    }
    // A fader that left the view tree meanwhile (a table rebuilt its rows) counts as released.
    if (trackedFader && !frame->isChild(trackedFader, true)) {
        trackedFader = nullptr;
        hideBox(box);
    }
    if (!trackedFader || (trackedFader->getDragMode() & kLButton) != 0) {
        // The box follows the drag.
        if (box->isVisible()) box->setValue(plug ? plug->getParameter(box->getTag()) : 0.0f);
    } else {
        trackedFader = nullptr;
        if (box->isVisible()) hideBox(box);
    }
}
