// Windowed rows: the table keeps a pool of row objects that covers its height and renumbers them
// while the content scrolls, instead of one row object per data row. The virtual content is
// rowCount x rowPitch high as for the plain table; only the pool's positions are real, kept
// within one pitch of the top.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "editor/EditorGlobals.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/vst2/AEffect.h"
#include "tables/nTable.h"
#include "tables/nTableInsert.h"
#include "tables/nTableRow.h"
#include "tables/popupMenuAt.h"

namespace {

constexpr float kInsertMarkerWidth = 40.0f;
constexpr CMouseEventResult kNoMoreEvents = kMouseDownEventHandledButDontNeedMovedOrUpEvents;

float clampUnit(float value) {
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Size and mouseable area move together, once.
void shiftView(CView* view, float dy) {
    CRect mouseable = view->getMouseableArea();
    mouseable.offset(0.0f, dy);
    CRect rect = view->getViewSize();
    rect.offset(0.0f, dy);
    view->setViewSize(rect, true);
    view->setMouseableArea(mouseable);
}

}  // namespace

void nTable::prepareWindowedLayout(bool /*rebuildCells*/) {}

nTableRow* nTable::getPoolRowShowing(std::int32_t dataRow) const {
    if (dataRow < 0) return nullptr;
    for (nTableRow* row : rows)
        if (row->getRowNumber() == dataRow) return row;
    return nullptr;
}

void nTable::ensureRowPool() {
    const float H = CView::getViewSize().getHeight();
    // A pitch of no height would ask for endless rows: one row is the pool then.
    std::size_t n = 1;
    if (rowPitch > 0.0f && std::isfinite(rowPitch) && H > 0.0f)
        n = std::size_t(std::ceil(H / rowPitch)) + 1;

    std::lock_guard<PlugBaseMutex> guard(*this);
    if (rows.size() < n) {
        const float W = CView::getViewSize().getWidth();
        const CRect rect(marginLeft, marginTop, W - marginRight, marginTop + rowPitch);
        while (rows.size() < n) {
            nTableRow* row = createRow(rect, -1, -1);
            rows.push_back(row);
            row->setHidden(true);
            addView(row);
        }
    } else if (rows.size() > n) {
        CFrame* frame = getFrame();
        for (std::size_t i = n; i < rows.size(); ++i) {
            nTableRow* row = rows[i];
            // A row about to go holds neither the keyboard focus nor the mouse.
            if (frame) {
                CView* focus = frame->getFocusView();
                if (focus && (focus == row || row->containsView(focus)))
                    frame->setFocusView(nullptr);
            }
            if (getMouseDownView() == row) clearMouseDownView();
            if (isChild(row)) removeView(row, false);
            delete row;
        }
        rows.resize(n);
    }
}

void nTable::layoutWindowedRows(bool rebuildCells) {
    layoutInProgress.testAndSet();
    prepareWindowedLayout(rebuildCells);

    if (getMouseDownView()) {
        // The child keeps the mouse: the pool rows survive the layout.
        CPoint where = lastMousePoint;
        const std::int32_t buttons = mouseButtonsSnapshot.load();
        onMouseUp(where, buttons);
    }

    float keptX = 0.0f;
    float keptY = 0.0f;
    if (keepStateOnLayout) {
        keptX = scrollX;
        keptY = scrollY;
    } else {
        std::fill(selectedRows.begin(), selectedRows.end(), false);
    }

    const bool canGrow = canAddRows && rowCount < maxRowCount;
    const float W = CView::getViewSize().getWidth();
    CRect rect(marginLeft, marginTop, W - marginRight, marginTop + rowPitch);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        nTableRow* row = rows[k];
        const auto number = std::int32_t(k);
        row->setRowNumber(number);
        row->setSeparatorBelow(canGrow || number != rowCount - 1);
        if (number < rowCount) {
            if (rebuildCells)
                row->createCells(-1);
            else
                row->refreshCells(-1);
            if (selectionMode != 0)
                row->setSelected(keepStateOnLayout && selectedRows[std::size_t(number)]);
            row->setHidden(false);
        } else {
            if (rebuildCells) row->createCells(-1);
            if (selectionMode != 0) row->setSelected(false);
            row->setHidden(true);
        }
        row->setViewSize(rect, true);
        row->setMouseableArea(rect);
        rect.offset(0.0f, rowPitch);
    }

    if (selectionMode != 0)
        for (std::int32_t i = rowCount; i < maxRowCount; ++i) selectedRows[std::size_t(i)] = false;

    if (canAddRows && insertMarker) {
        if (rowCount < maxRowCount) {
            const float top = marginTop + float(rowCount) * rowPitch;
            const float inset = (W - marginRight - marginLeft) * 0.5f - kInsertMarkerWidth * 0.5f;
            const CRect slot(marginLeft + inset, top, W - marginRight - inset, top + rowPitch);
            insertMarker->setViewSize(slot, true);
            insertMarker->setMouseableArea(slot);
            insertMarker->setDirty(true);
            if (!isChild(insertMarker)) addView(insertMarker);
        } else if (isChild(insertMarker)) {
            removeView(insertMarker, false);
        }
    }

    finishLayout(keptX, keptY);
}

void nTable::updateScrollYWindowed() {
    lastScrollDeltaY = 0.0f;
    if (!scrollYPending.isSet()) return;
    // Rows and selection belong to the table lock; a busy lock keeps the request pending.
    std::unique_lock<PlugBaseMutex> guard(*this, std::try_to_lock);
    if (!guard.owns_lock()) return;
    if (scrollYPending.testAndClear() != 1) return;
    const float target = requestedScrollY.load();
    computeContentHeight();
    if (!verticalBarShown || rows.empty()) return;

    auto signal = [this] {
        { std::lock_guard<std::mutex> lock(scrollAppliedMutex); }
        scrollApplied.notify_one();
    };
    // A position that is no number moves nothing.
    if (!std::isfinite(target)) {
        signal();
        return;
    }

    const float H = CView::getViewSize().getHeight();
    const float hbw = horizontalBarShown ? float(barWidth) : 0.0f;
    const CRect first = rows.front()->CView::getViewSize();
    const std::int32_t f = rows.front()->getRowNumber();
    const bool canGrow = canAddRows && rowCount < maxRowCount;
    const double e = canGrow ? 1.0 : 0.0;

    double delta = double(hiddenRangeY()) * (double(scrollY) - double(target));
    if (delta < 0.0) {
        // The bottom of the last data row (or the insert slot) never rises above the visible
        // height less the bottom margin.
        const double bottom =
            double(first.bottom) + (double(rowCount - 1 - f) + e) * double(rowPitch) + delta;
        const double visible = double(H - hbw);
        if (visible > bottom + marginBottom) delta += visible - bottom - marginBottom;
    } else if (delta > 0.0) {
        // Data row 0 never starts below the top margin.
        const double top = double(first.top) - double(f) * double(rowPitch) + delta;
        if (top > marginTop) delta -= top - marginTop;
    }

    const float moved = float(std::round(delta));
    if (moved == 0.0f) {
        signal();
        return;
    }

    // Recycle: row 0 moves by the delta, then back into the first pitch below (or at) the
    // top by whole pitches; each pitch renumbers the pool by one.
    CRect probe = first;
    probe.offset(0.0f, moved);
    std::int32_t shift = 0;
    if (moved < 0.0f && rowPitch > 0.0f) {
        while (probe.bottom < 0.0f) {
            probe.offset(0.0f, rowPitch);
            ++shift;
        }
    } else if (moved > 0.0f && rowPitch > 0.0f) {
        float limit = f == 0 ? marginTop : 0.0f;
        while (probe.top > limit) {
            probe.offset(0.0f, -rowPitch);
            --shift;
            limit = std::trunc(marginTop);
        }
        shift = std::max(shift, -f);
    }
    const float offset = probe.top - first.top;

    for (nTableRow* row : rows) {
        if (shift != 0) row->setRowNumber(row->getRowNumber() + shift);
        const std::int32_t number = row->getRowNumber();
        if (number >= 0 && number < rowCount) {
            if (selectionMode != 0) row->setSelected(selectedRows[std::size_t(number)]);
            row->setSeparatorBelow(canGrow || number != rowCount - 1);
            row->refreshCells(-1);
            row->setHidden(false);
        } else {
            if (selectionMode != 0) row->setSelected(false);
            row->setHidden(true);
        }
        shiftView(row, offset);
    }
    if (insertMarker) {
        // The marker sits in the virtual slot under the last data row: it follows the content.
        shiftView(insertMarker, moved);
        insertMarker->setDirty(true);
    }

    lastScrollDeltaY = moved;
    scrollY = clampUnit(target);
    invalid();
    setDirty(true);
    signal();
}

bool nTable::focusNeighbourRow(CView* rowView, bool up) {
    if (!rowView || !isDirectChild(rowView)) return false;
    auto* row = dynamic_cast<nTableRow*>(rowView);
    if (!row) return false;
    const std::int32_t r = row->getRowNumber();
    if ((up && r <= 0) || (!up && r >= rowCount - 1)) return true;
    const std::int32_t next = up ? r - 1 : r + 1;

    if (CFrame* frame = getFrame())
        if (frame->getFocusView()) frame->setFocusView(nullptr);
    selectRow(next);

    std::lock_guard<PlugBaseMutex> guard(*this);
    const float H = CView::getViewSize().getHeight();
    const float hbw = horizontalBarShown ? float(barWidth) : 0.0f;
    nTableRow* shown = getPoolRowShowing(next);
    if (shown) {
        const CRect& rect = shown->CView::getViewSize();
        if (rect.top >= 0.0f && rect.bottom <= H - hbw)
            return shown->advanceNextFocusView(nullptr, up);
    }
    // The row is out of view: request its position and apply it here. The render thread
    // cannot apply it while this thread holds the view-tree lock.
    scrollToDataRow(next);
    updateScrollYWindowed();
    shown = getPoolRowShowing(next);
    return shown ? shown->advanceNextFocusView(nullptr, up) : false;
}

bool nTable::isDataRowVisible(std::int32_t dataRow) {
    if (dataRow < 0 || dataRow >= rowCount) return false;
    std::lock_guard<PlugBaseMutex> guard(*this);
    nTableRow* row = getPoolRowShowing(dataRow);
    if (!row) return false;
    const CRect& rect = row->CView::getViewSize();
    const CRect& own = CView::getViewSize();
    return rect.left >= 0.0f && rect.top >= 0.0f && rect.right <= own.getWidth() &&
           rect.bottom <= own.getHeight();
}

void nTable::scrollToDataRow(std::int32_t dataRow) {
    if (dataRow < 0 || dataRow >= rowCount) return;
    computeContentHeight();
    const float range = hiddenRangeY();
    // Nothing hidden: the only position is the start (and no division by 0 or less).
    float position = 0.0f;
    if (range > 0.0f) position = clampUnit(float(dataRow) * rowPitch / range);
    setScrollPositionY(position);
}

void nTable::setDataRowSelected(std::int32_t dataRow, bool selected) {
    setRowSelectedShownBy(dataRow, selected,
                          [this](std::int32_t r) { return getPoolRowShowing(r); });
}

CMouseEventResult nTable::handleMouseDownWindowed(CPoint& where, const std::int32_t& buttons) {
    return pressTable(where, buttons, true);
}

std::int32_t nTable::getTagAtPoint(const CPoint& framePoint) {
    // The kit's frame-to-local conversion already yields the space the table's own rectangle
    // is in (its parent's): the strips and the children's search take points there.
    CPoint where = framePoint;
    frameToLocal(where);
    if (onBarStrip(where)) return -1;
    CView* view = CViewContainer::getViewAt(where, true);
    auto* control = dynamic_cast<CControl*>(view);
    return control ? control->getTag() : -1;
}
