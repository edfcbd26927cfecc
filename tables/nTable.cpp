/*
 * Shows a list of rows built from column descriptions inside a scroll box. Changes to columns
 * mostly just record themselves and raise flags; a layout, run by the next drawRect or at once by
 * invalidateRows, then creates, reuses or deletes row objects and puts the scroll position back.
 * The selection lives in the bit set, in the order list and in the look of the row objects, and
 * these have to be changed together. Mouse handling and layout are kept apart by two flags, since
 * a layout may delete the row being pressed.
 */
#include "tables/nTable.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "editor/EditorGlobals.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/vst2/AEffect.h"
#include "tables/nTableInsert.h"
#include "tables/nTableRow.h"
#include "tables/popupMenuAt.h"

namespace {

constexpr std::uint32_t kInsertMarkerColour = 0xff8bafc6u;
// layoutRows centres a slot of this width between the left and right margins.
constexpr float kInsertMarkerWidth = 40.0f;
// Returned when a press is completely dealt with: the kit then sends no move or release for it.
constexpr CMouseEventResult kNoMoreEvents = kMouseDownEventHandledButDontNeedMovedOrUpEvents;

}  // namespace

nTable::nTable(const CRect& size, CFrame* frame, std::int32_t tag,
               CControlListener* tableContentListener, VGEditor* tableEditor,
               TrueTypeFont* tableFont, std::int32_t maxRows, bool addRows, float pitch, float gap,
               std::int32_t mode)
    : nScrollBox(size, frame, tag, tableContentListener, true),
      editor(tableEditor),
      font(tableFont),
      rowPitch(pitch),
      rowGap(gap),
      maxRowCount(std::max(0, maxRows)),
      canAddRows(addRows),
      selectionMode(mode) {
    // The rows and their cells are the table's own: it lays them out and gives them their
    // values; the editor's tag index does not reach them.
    setChildrenPrivate(true);
    // The set is sized once for the largest row count, so an index below maxRowCount stays valid
    // while rowCount changes. In mode 0 it stays empty, and the bounds checks in setBit and
    // isRowSelected cover that.
    if (selectionMode != 0) selectedRows.assign(std::size_t(maxRowCount), false);
    if (canAddRows)
        insertMarker = new nTableInsert(
            font, insertMarkerTag, std::int32_t(largeTextSize.load() + 6.0f), kInsertMarkerColour);
    // There are no row objects until the first draw runs this layout, so getRowObject returns null
    // before that.
    layoutRequested.testAndSet();
}

nTable::~nTable() {
    // The table holds a reference to each menu, taken over in the setters, and gives it back here.
    if (insertMenu) insertMenu->forget();
    insertMenu = nullptr;
    if (rowMenu) rowMenu->forget();
    rowMenu = nullptr;
    editor = nullptr;
    // Children are detached without being released, because the rows and the marker are deleted
    // right below. Were they still attached, the container's destructor would reach views that are
    // already gone.
    removeAll(false);
    delete insertMarker;
    insertMarker = nullptr;
    for (nTableRow* row : rows) delete row;
    rows.clear();
}

bool nTable::isTypeOf(const char* name) const {
    return std::strcmp(name, "nTable") == 0 || nScrollBox::isTypeOf(name);
}

void nTable::setRowMenu(COptionMenu* menu) {
    // The table takes over the caller's reference without adding one. Setting the same menu again
    // must therefore do nothing, or the forget below would give up the reference still in use.
    if (menu == rowMenu) return;
    if (rowMenu) rowMenu->forget();
    rowMenu = menu;
}

void nTable::setInsertMenu(COptionMenu* menu) {
    if (menu == insertMenu) return;
    if (insertMenu) insertMenu->forget();
    insertMenu = menu;
}

void nTable::setInsertMarkerTag(std::int32_t value) {
    insertMarkerTag = value;
    if (insertMarker) insertMarker->setTag(value);
}

// ---- columns ---------------------------------------------------------------------------------

void nTable::insertColumn(std::int32_t position, const nTableColumn& column) {
    const auto count = std::int32_t(columns.size());
    // One position past the end is tolerated and appends as well: with 3 columns, 3 and 4 both
    // append, and 5 is ignored.
    if (position < 0 || position > count + 1) return;
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        columns.insert(columns.begin() + std::min(position, count), column);
    }
    // This flag makes the layout rebuild the cells instead of refreshing them. It goes up before
    // the layout request, so a draw that picks up the request also finds the column change.
    columnsChanged.testAndSet();
    layoutRequested.testAndSet();
}

void nTable::addValueTextColumn(std::int32_t position, float left, float width, std::int32_t tag,
                                bool readOnly, std::uint32_t colour, std::uint32_t secondColour,
                                std::int32_t alignment, bool tagPerRow) {
    // The description is filled by position, so the values must follow the member order of
    // nTableColumn: kind, left, width, tag, two colours, read-only, alignment, text, tag per row.
    insertColumn(position, {kColumnValueText, left, width, tag, colour, secondColour, readOnly,
                            alignment, nullptr, tagPerRow});
}

void nTable::addSelectorColumn(std::int32_t position, float left, float width, std::int32_t tag,
                               bool readOnly, std::uint32_t colour, std::int32_t alignment,
                               bool tagPerRow) {
    // This kind has a single colour, passed for both colour members.
    insertColumn(position, {kColumnSelector, left, width, tag, colour, colour, readOnly, alignment,
                            nullptr, tagPerRow});
}

void nTable::addNameTextColumn(std::int32_t position, float left, float width, std::int32_t tag,
                               bool readOnly, std::uint32_t colour, std::int32_t alignment,
                               bool tagPerRow) {
    insertColumn(position, {kColumnNameText, left, width, tag, colour, colour, readOnly, alignment,
                            nullptr, tagPerRow});
}

void nTable::addRowNumberColumn(std::int32_t position, float left, float width,
                                std::uint32_t colour, std::int32_t alignment, bool fromZero) {
    // The two numberings are separate column kinds. Such a column takes no input, hence the tag of
    // -1 and the fixed read-only mark.
    insertColumn(position, {fromZero ? kColumnRowNumberFrom0 : kColumnRowNumberFrom1, left, width,
                            -1, colour, 0, true, alignment, nullptr, false});
}

void nTable::addLabelColumn(std::int32_t position, float left, float width, std::uint32_t colour,
                            std::int32_t alignment, const char* text, bool tagPerRow) {
    insertColumn(position,
                 {kColumnLabel, left, width, -1, colour, 0, true, alignment, text, tagPerRow});
}

void nTable::addOnOffColumn(std::int32_t position, float left, float width, std::int32_t tag,
                            bool readOnly, std::uint32_t colour, std::uint32_t secondColour,
                            bool tagPerRow) {
    // The alignment is not a choice for this kind and is fixed at 1.
    insertColumn(position, {kColumnOnOff, left, width, tag, colour, secondColour, readOnly, 1,
                            nullptr, tagPerRow});
}

void nTable::addLinkColumn(std::int32_t position, float left, float width, std::int32_t tag,
                           bool readOnly, std::uint32_t colour, std::uint32_t secondColour,
                           bool tagPerRow) {
    insertColumn(position, {kColumnLink, left, width, tag, colour, secondColour, readOnly, 1,
                            nullptr, tagPerRow});
}

void nTable::addMenuColumn(std::int32_t position, float left, float width, std::int32_t tag,
                           const char* entries, std::uint32_t colour, std::int32_t alignment,
                           bool tagPerRow) {
    // The text member carries the menu entries here; for a kick button it carries the caption, and
    // for a label the text itself.
    insertColumn(position, {kColumnMenu, left, width, tag, colour, colour, false, alignment,
                            entries, tagPerRow});
}

void nTable::addKickButtonColumn(std::int32_t position, float left, float width, std::int32_t tag,
                                 const char* caption, std::uint32_t colour, std::int32_t alignment,
                                 bool tagPerRow) {
    insertColumn(position, {kColumnKickButton, left, width, tag, colour, colour, false, alignment,
                            caption, tagPerRow});
}

float nTable::getColumnWidth(std::int32_t index) {
    if (index < 0 || index >= std::int32_t(columns.size())) return 0.0f;
    return columns[std::size_t(index)].width;
}

void nTable::removeColumn(std::int32_t index) {
    if (index < 0 || index >= std::int32_t(columns.size())) return;
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        // Existing cells keep showing the old columns until the next layout rebuilds them.
        columns.erase(columns.begin() + index);
    }
    columnsChanged.testAndSet();
    layoutRequested.testAndSet();
}

// ---- rows ------------------------------------------------------------------------------------

void nTable::invalidateRows(bool keepState, bool now) {
    // One value serves the whole table, so if several calls come before a layout, the last one
    // decides whether scroll position and selection are kept.
    keepStateOnLayout = keepState;
    if (!now) {
        layoutRequested.testAndSet();
        return;
    }
    std::lock_guard<PlugBaseMutex> guard(*this);
    // A row number remembered for a menu may mean another row after the layout.
    menuRow = -1;
    // Lowered before the work starts, so that a request raised meanwhile survives and leads to
    // another layout.
    layoutRequested.testAndClear();
    layoutRows(columnsChanged.testAndClear() != 0);
}

bool nTable::refreshRows() {
    // Does not wait: false means the table was busy and nothing was refreshed, so the caller has
    // to try again later.
    std::unique_lock<PlugBaseMutex> guard(*this, std::try_to_lock);
    if (!guard.owns_lock()) return false;
    for (nTableRow* row : rows) row->refreshCells(row->getTag());
    return true;
}

void nTable::setRowCount(std::int32_t count) {
    // Only the number changes here; row objects are made or deleted by the next layout, which has
    // to be asked for through invalidateRows. Until then rowCount and rows.size() may differ.
    rowCount = std::clamp(count, std::int32_t(0), maxRowCount);
}

std::int32_t nTable::getRowCount() {
    return rowCount;
}

std::int32_t nTable::getMenuRow() {
    return menuRow;
}

nTableRow* nTable::getRowObject(std::int32_t index) const {
    // The index is a place in the row list, so a row counted by rowCount but not laid out yet
    // gives null. Callers that use the result hold the lock, because a layout may delete the
    // object.
    if (index < 0 || index >= std::int32_t(rows.size())) return nullptr;
    return rows[std::size_t(index)];
}

void nTable::setRowValue(std::int32_t row, float value) {
    std::lock_guard<PlugBaseMutex> guard(*this);
    // A value for a row without an object is dropped, not stored for later; the same holds for the
    // cell setters below.
    if (nTableRow* r = getRowObject(row)) r->setValue(value);
}

void nTable::setCellValue(std::int32_t row, std::int32_t tag, float value) {
    std::lock_guard<PlugBaseMutex> guard(*this);
    if (nTableRow* r = getRowObject(row)) r->setCellValue(tag, value);
}

void nTable::setCellDefaultValue(std::int32_t row, std::int32_t tag, float value) {
    std::lock_guard<PlugBaseMutex> guard(*this);
    if (nTableRow* r = getRowObject(row)) r->setCellDefaultValue(tag, value);
}

void nTable::setCellText(std::int32_t row, std::int32_t tag, const char* text) {
    std::lock_guard<PlugBaseMutex> guard(*this);
    if (nTableRow* r = getRowObject(row)) r->setCellText(tag, text);
}

void nTable::clearPendingSelection() {
    // A press on a row that is already selected leaves its number here for the release, which
    // would reduce the selection to that row. Clearing it keeps the selection as it is.
    pendingSelectRow = -1;
}

void nTable::scrollToRow(std::int32_t row) {
    std::lock_guard<PlugBaseMutex> guard(*this);
    // Leaves only a request in the scroll box; the rows move at the next draw.
    if (nTableRow* r = getRowObject(row)) scrollChildIntoViewY(r);
}

void nTable::setActiveRow(std::int32_t row) {
    activeRow = row;
}

std::int32_t nTable::getActiveRow() {
    return activeRow;
}

bool nTable::isRowVisible(std::int32_t row) {
    std::lock_guard<PlugBaseMutex> guard(*this);
    nTableRow* r = getRowObject(row);
    if (!r) return false;
    const CRect& rect = r->CView::getViewSize();
    const CRect& own = CView::getViewSize();
    // The whole row must fit: in a box 200 high, a row from 190 to 210 counts as not visible. Row
    // coordinates are relative to the box, so they are compared with its width and height, not its
    // edges.
    return rect.left >= 0.0f && rect.top >= 0.0f && rect.right <= own.getWidth() &&
           rect.bottom <= own.getHeight();
}

void nTable::setHideMouse(bool hide) {
    hideMouse = hide;
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rows) row->setHideMouse(hide);
}

void nTable::setWheelIncrement(float increment) {
    wheelIncrement = increment;
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rows) row->setWheelIncrement(increment);
}

void nTable::setKeyNavigation(bool on) {
    keyNavigation = on;
    // Without the wish for focus the frame would have no reason to give the table keys; onKeyDown
    // and takeKeyFocus test the same switch.
    setWantsFocus(on);
}

void nTable::setDisabled(bool on) {
    nCanDisable::setDisabled(on);
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rows) row->setCellsDisabled(on);
}

std::vector<std::int32_t> nTable::getSelectionOrder() {
    std::lock_guard<PlugBaseMutex> guard(*this);
    // A copy made under the lock, with the most recent row last. After a range press it can be
    // shorter than the set of selected rows, as only the pressed row joins the order.
    return selectionOrder;
}

void nTable::releaseFocusAndCapture() {
    // Called for rows about to be deleted: their cells must hold neither the keyboard focus
    // (an open entry field closes through looseFocus) nor the mouse.
    CFrame* frame = getFrame();
    // Begins at rowCount, so the rows that survive keep focus and capture: with 8 objects and a
    // new count of 5, rows 5 to 7 are checked.
    for (std::size_t i = std::size_t(std::max(rowCount, 0)); i < rows.size(); ++i) {
        nTableRow* row = rows[i];
        if (frame) {
            // Read anew for each row, because setFocusView may have changed it in the pass before.
            CView* focus = frame->getFocusView();
            if (focus && (focus == row || row->containsView(focus))) frame->setFocusView(nullptr);
        }
        if (getMouseDownView() == row) clearMouseDownView();
    }
}

nTableRow* nTable::createRow(const CRect& rect, std::int32_t tag, std::int32_t index) {
    // Only builds the object; updateRowAt stores it and makes it a child.
    return new nTableRow(rect, getFrame(), tag, contentListener, editor, this, font, rowPitch,
                         rowGap, index);
}

nTableRow* nTable::updateRowAt(const CRect& rect, std::int32_t index, std::int32_t tag,
                               bool rebuildCells) {
    nTableRow* row = getRowObject(index);
    if (row) {
        // The row object is reused either way; its cells are made anew only when the columns have
        // changed.
        if (rebuildCells)
            row->createCells(tag);
        else
            row->refreshCells(tag);
        row->setViewSize(rect, true);
        // Set after the view size, since the kit's resize may move the mouseable area by itself.
        row->setMouseableArea(rect);
        if (!isChild(row)) addView(row);
    } else {
        row = createRow(rect, tag, index);
        // Appending puts the row at its index because layoutRows asks for rows in rising order
        // from 0.
        rows.push_back(row);
        addView(row);
    }
    return row;
}

void nTable::layoutRows(bool rebuildCells) {
    // While this is up, presses and releases return at once. It is lowered at the end of
    // finishLayout, so a layout has to finish there or the table stops taking the mouse.
    layoutInProgress.testAndSet();

    if (getMouseDownView()) {
        // A child still holds the mouse: a product table's release handler sees the release
        // (the table's own returns at once during a layout), then the capture ends.
        CPoint where = lastMousePoint;
        const std::int32_t buttons = mouseButtonsSnapshot.load();
        onMouseUp(where, buttons);
        clearMouseDownView();
    }

    // Left at 0 when state is not kept, which makes finishLayout request the start of the content.
    float keptX = 0.0f;
    float keptY = 0.0f;
    if (keepStateOnLayout) {
        keptX = scrollX;
        keptY = scrollY;
    } else {
        // Clears the bits alone; finishLayout then removes the order entries and the anchor that
        // depended on them.
        std::fill(selectedRows.begin(), selectedRows.end(), false);
    }

    // Must come before the deletion, or the frame and the container would be left with pointers to
    // rows that no longer exist.
    releaseFocusAndCapture();
    for (std::size_t i = std::size_t(rowCount); i < rows.size(); ++i)
        if (isChild(rows[i])) removeView(rows[i], false);
    for (std::size_t i = std::size_t(rowCount); i < rows.size(); ++i) delete rows[i];
    if (rows.size() > std::size_t(rowCount)) rows.resize(std::size_t(rowCount));
    // Taken off in each layout so that it is added again behind newly made rows. The scroll box
    // takes the last child for the content's end, so the marker has to stay last in the list.
    if (insertMarker && isChild(insertMarker)) removeView(insertMarker, false);

    const float W = CView::getViewSize().getWidth();
    // Rows are placed from the margins as if nothing were scrolled; finishLayout sets the scroll
    // position to 0 to agree with that.
    CRect rect(marginLeft, marginTop, W - marginRight, marginTop + rowPitch);
    for (std::int32_t i = 0; i < rowCount; ++i) {
        nTableRow* row = updateRowAt(rect, i, -1, rebuildCells);
        if (row) {
            // Only a last row with nothing under it goes without; a row that was the last
            // before the table grew shows its line again.
            row->setSeparatorBelow(i != rowCount - 1 || (canAddRows && rowCount < maxRowCount));
            // A bit may have been set while its row had no object, so the look is brought into
            // line here.
            if (keepStateOnLayout && selectionMode != 0)
                row->setSelected(selectedRows[std::size_t(i)]);
        }
        // After the loop the rectangle is the free place under the last row: with pitch 20, no
        // margin and 3 rows it spans 60 to 80, where the marker goes.
        rect.offset(0.0f, rowPitch);
    }

    // Without this, a table that shrinks and later grows would bring back old selections.
    if (selectionMode != 0)
        for (std::int32_t i = rowCount; i < maxRowCount; ++i) selectedRows[std::size_t(i)] = false;

    if (canAddRows && insertMarker) {
        if (rowCount < maxRowCount) {
            // With W 200 and no margins the inset is 100 - 20 = 80, so the slot runs from 80 to
            // 120.
            const float inset = (W - marginRight - rect.left) * 0.5f - kInsertMarkerWidth * 0.5f;
            CRect slot(rect.left + inset, rect.top, W - marginRight - inset, rect.bottom);
            insertMarker->setViewSize(slot, true);
            insertMarker->setMouseableArea(slot);
            insertMarker->setDirty(true);
            addView(insertMarker);
        } else {
            // The table is full: the marker stays detached from the container, with an empty
            // rectangle and mouse area.
            const CRect empty(0, 0, 0, 0);
            insertMarker->setViewSize(empty, false);
            insertMarker->setMouseableArea(empty);
        }
    }

    finishLayout(keptX, keptY);
}

// The end of both layouts: the automatic first selection, the order and anchor kept true to the
// bits, the kept scroll positions asked for again over the new content.
void nTable::finishLayout(float keptX, float keptY) {
    // Modes 2 and 4 keep a row selected whenever there is one. If no bit is set, row 0 is chosen;
    // the index is valid because rowCount is not above maxRowCount.
    if (selectionMode == 2 || selectionMode == 4) {
        if (std::none_of(selectedRows.begin(), selectedRows.end(), [](bool b) { return b; })) {
            for (nTableRow* row : rows) row->setSelected(row->getRowNumber() == 0);
            selectionOrder.clear();
            if (rowCount > 0) {
                selectedRows[0] = true;
                selectionOrder.push_back(0);
            }
        }
    }
    // The order holds only rows whose bit is set.
    selectionOrder.erase(std::remove_if(selectionOrder.begin(), selectionOrder.end(),
                                        [this](std::int32_t r) { return !isRowSelected(r); }),
                         selectionOrder.end());

    // The anchor has to name a selected row, as keyboard ranges start from it.
    if ((anchorRow >= 0 && !isRowSelected(anchorRow)) || !keepStateOnLayout) anchorRow = -1;

    // The rows stand unscrolled now, so the applied position must be 0 before the kept one is
    // requested. With the old value left in place the difference would be 0 and the content would
    // stay at its start.
    scrollX = 0.0f;
    contentWidth = 0.0f;
    setScrollPositionX(keptX);
    scrollY = 0.0f;
    contentHeight = 0.0f;
    setScrollPositionY(keptY);

    layoutInProgress.testAndClear();
}

void nTable::computeContentHeight() {
    if (contentHeight != 0.0f) return;
    // Computed from the count, so it does not depend on where the rows stand. Ten rows of pitch 20
    // without margins give 200, or 220 while there is room for the insert marker.
    float height = float(rowCount) * rowPitch + marginTop + marginBottom;
    if (canAddRows && rowCount < maxRowCount) height += rowPitch;
    contentHeight = height;
}

// ---- drawing ---------------------------------------------------------------------------------

void nTable::drawRect(CDrawContext* context, const CRect& update) {
    laidOutThisDraw = false;
    // A layout waits for the end of a mouse event, because it may delete the pressed row. An open
    // menu is the exception, so the table can still change during a popup. The request is cleared
    // only if the first test passes.
    if ((!mouseEventInProgress.isSet() || menuOpen.isSet()) && layoutRequested.testAndClear()) {
        if (tryEnter()) {
            menuRow = -1;
            layoutRows(columnsChanged.testAndClear() != 0);
            leave();
            laidOutThisDraw = true;
        } else {
            // The lock was taken, so the request is raised again for a later draw instead of
            // holding this one up.
            layoutRequested.testAndSet();
        }
    }
    nScrollBox::drawRect(context, update);
    // Whether the bar shows is known only after the base has drawn. Rows just laid out have the
    // full width and lose the bar's 13 pixels here, for instance 200 becomes 187. The flag limits
    // this to draws with a layout, or the rows would shrink again with each draw.
    if (laidOutThisDraw && hasVerticalBar() && getFirstChild()) {
        // No table lock (drawing never waits for it): the row list changes only in a layout,
        // and layouts run under the view-tree lock this draw holds.
        for (nTableRow* row : rows) {
            CRect r = row->CView::getViewSize();
            r.right -= float(barWidth);
            row->setViewSize(r, true);
            row->setMouseableArea(r);
        }
    }
}

CView* nTable::getViewAt(const CPoint& where, bool deep) const {
    // While a wheel event is forwarded the real child is wanted. Otherwise the table claims the
    // point, so presses reach its own handler first and can select a row before a cell sees them.
    if (forwardingWheel) return nScrollBox::getViewAt(where, deep);
    return const_cast<nTable*>(this);
}

// ---- listener face ---------------------------------------------------------------------------

void nTable::valueChanged(CControl* /*control*/) {
    // With the menu no longer marked as open, drawRect again holds layouts back until the mouse
    // event ends.
    menuOpen.testAndClear();
    if (tryEnter()) leave();
}

std::int32_t nTable::controlModifierClicked(CControl* /*control*/, std::int32_t /*buttons*/) {
    return 0;
}

void nTable::controlBeginEdit(CControl* /*control*/) {}

void nTable::controlEndEdit(CControl* /*control*/) {}

void nTable::onDragEnter(CDragContainer* /*drag*/, const CPoint& /*where*/) {}

void nTable::onDragLeave(CDragContainer* /*drag*/, const CPoint& /*where*/) {}

void nTable::onDragMove(CDragContainer* /*drag*/, const CPoint& /*where*/) {}

// ---- selection -------------------------------------------------------------------------------

void nTable::setBit(std::int32_t row, bool on) {
    // Out of range rows are ignored, which includes all of them in mode 0, where the set is empty.
    if (row >= 0 && row < std::int32_t(selectedRows.size())) selectedRows[std::size_t(row)] = on;
}

void nTable::removeFromOrder(std::int32_t row) {
    selectionOrder.erase(std::remove(selectionOrder.begin(), selectionOrder.end(), row),
                         selectionOrder.end());
}

void nTable::appendToOrder(std::int32_t row) {
    // Removing first keeps a row in the list once and moves it to the end: 2, 5, 7 with 2 appended
    // becomes 5, 7, 2.
    removeFromOrder(row);
    selectionOrder.push_back(row);
}

bool nTable::isRowSelected(std::int32_t row) {
    // Callers may pass neighbours such as p - 1 or p + 1 unchecked; outside the table the answer
    // is false. Testing rowCount as well hides bits left over from a larger count before the next
    // layout.
    if (row < 0 || row >= rowCount || row >= std::int32_t(selectedRows.size())) return false;
    return selectedRows[std::size_t(row)];
}

std::int32_t nTable::countSelectedRows() {
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < rowCount && i < std::int32_t(selectedRows.size()); ++i)
        if (selectedRows[std::size_t(i)]) ++count;
    return count;
}

std::int32_t nTable::firstSelectedRow() {
    for (std::int32_t i = 0; i < rowCount && i < std::int32_t(selectedRows.size()); ++i)
        if (selectedRows[std::size_t(i)]) return i;
    // No selected row; callers test for a value of at least 0.
    return -1;
}

void nTable::selectRow(std::int32_t row) {
    if (selectionMode == 0) return;
    // Beyond the bit set there is nothing to select.
    if (row < -1 || row >= maxRowCount) return;
    std::lock_guard<PlugBaseMutex> guard(*this);
    selectionOrder.clear();
    std::fill(selectedRows.begin(), selectedRows.end(), false);
    // Rows are compared by the number they report, not by their place in the list, as windowed
    // rows show changing data rows.
    for (nTableRow* r : rows) r->setSelected(r->getRowNumber() == row);
    if (row != -1) {
        selectedRows[std::size_t(row)] = true;
        selectionOrder.push_back(row);
    }
    anchorRow = row;
}

void nTable::setRowSelected(std::int32_t row, bool selected) {
    // In this layout a data row and its object share the same index, so the plain lookup will do.
    setRowSelectedShownBy(row, selected, [this](std::int32_t r) { return getRowObject(r); });
}

// The selection change of both layouts; `shownBy` finds the row object showing a row, if any.
void nTable::setRowSelectedShownBy(std::int32_t row, bool selected,
                                   const std::function<nTableRow*(std::int32_t)>& shownBy) {
    if (row < 0 || row >= rowCount) return;
    switch (selectionMode) {
        case 1:
        case 2:
            // In the single modes a selection replaces the old one, and a call to deselect does
            // nothing.
            if (selected) selectRow(row);
            return;
        case 3:
        case 4: {
            std::lock_guard<PlugBaseMutex> guard(*this);
            // Mode 4 does not give up its last selected row.
            if (!selected && selectionMode == 4 && countSelectedRows() <= 1) return;
            // Deselecting an unselected row is no change. Selecting a selected one goes on, since
            // it moves the row to the end of the order and makes it the anchor.
            if (selected == isRowSelected(row) && !selected) return;
            // A row not laid out (or not shown) gets its bit and order entry; the next layout
            // with keep-state shows it.
            if (nTableRow* r = shownBy(row)) r->setSelected(selected);
            setBit(row, selected);
            if (selected) {
                appendToOrder(row);
                anchorRow = row;
            } else {
                removeFromOrder(row);
                // The keyboard anchor goes when its own row is deselected, so a later range does
                // not start from an unselected row.
                if (selectionMode == 3 && anchorRow >= 0 && !isRowSelected(anchorRow))
                    anchorRow = -1;
            }
            return;
        }
        default:
            return;
    }
}

// ---- mouse -----------------------------------------------------------------------------------

bool nTable::onBarStrip(const CPoint& where) {
    const CRect& box = CView::getViewSize();
    // The same edges as in nScrollBox::getViewAt: with the right edge at 200 and a bar of 13, the
    // strip begins just past x = 187. The table has to test this itself because its own getViewAt
    // answers with the table everywhere.
    return (hasVerticalBar() && where.x > box.right - float(barWidth)) ||
           (hasHorizontalBar() && where.y > box.bottom - float(barWidth));
}

void nTable::takeKeyFocus() {
    if (keyNavigation)
        if (CFrame* frame = getFrame()) frame->setFocusView(this);
}

CMouseEventResult nTable::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    return pressTable(where, buttons, false);
}

// The press of both layouts. Windowed, rows are pool rows showing data rows: Alt on a bar
// scrolls by data row, and the insert marker without a menu counts as a place outside the rows.
CMouseEventResult nTable::pressTable(CPoint& where, const std::int32_t& buttons, bool windowed) {
    // Kept for layoutRows, which needs a point and buttons when it ends a press still held by a
    // child.
    lastMousePoint = where;
    mouseButtonsSnapshot = buttons;
    if (layoutInProgress.isSet()) return kNoMoreEvents;
    // The flag makes drawRect put off new layouts, and passing once through the lock waits for one
    // already running. The rows can then be used without holding the lock. Each way out has to
    // lower the flag, or layouts from drawRect would stay blocked.
    mouseEventInProgress.testAndSet();
    enter();
    leave();

    if (onBarStrip(where)) {
        takeKeyFocus();
        std::int32_t current = buttons;
        // Alt counts whether the event or the frame's current state reports it.
        if (CFrame* frame = getFrame()) current |= frame->getCurrentMouseButtons();
        if (current & kAlt) {
            const std::int32_t first = firstSelectedRow();
            if (first >= 0) {
                if (windowed)
                    scrollToDataRow(first);
                else
                    scrollToRow(first);
            }
            mouseEventInProgress.testAndClear();
            return kNoMoreEvents;
        }
        const CMouseEventResult result = nScrollBox::onMouseDown(where, buttons);
        mouseEventInProgress.testAndClear();
        return result;
    }

    // Asks the container directly, as the table's own getViewAt would return the table instead of
    // the row or marker.
    CView* target = CViewContainer::getViewAt(where, false);
    if (canAddRows && insertMarker && target == insertMarker && (insertMenu || !windowed))
        return openInsertMenu(where);

    // The cast also gives null for an empty spot or the marker, and both count as outside the
    // rows.
    auto* row = dynamic_cast<nTableRow*>(target);
    if (!row) {
        // Modes 2 and 4 keep their selection, since they do not allow an empty one.
        if (selectionMode == 0 || selectionMode == 1 || selectionMode == 3) selectRow(-1);
    } else {
        const std::int32_t index = row->getRowNumber();
        const bool menuClick =
            (buttons & kRButton) || ((buttons & (kLButton | kApple)) == (kLButton | kApple));
        if (rowMenu && menuClick) {
            // Set before prepareRowMenu, so that an override can ask which row the menu is for.
            menuRow = index;
            // A menu press on a selected row leaves a multiple selection whole, so the menu can
            // act on all of it.
            if (!isRowSelected(index)) selectRow(index);
            prepareRowMenu();
            if (rowMenu->getNbEntries() == 0) {
                mouseEventInProgress.testAndClear();
                menuRow = -1;
                return kNoMoreEvents;
            }
            // Allows drawRect to lay out while the popup is up. Such a layout may delete the
            // pressed row, so the row object must not be used after popupMenuAt.
            menuOpen.testAndSet();
            const CMouseEventResult result = popupMenuAt(this, rowMenu, where);
            mouseEventInProgress.testAndClear();
            menuOpen.testAndClear();
            menuRow = -1;
            return result;
        }
        takeKeyFocus();
        if (selectionMode == 3 || selectionMode == 4) {
            // Local copies, with 0 meaning that the modifier is off. This lets the hook below turn
            // both off for this press alone.
            std::int32_t defaultModifier = defaultValueModifier.load();
            std::int32_t fine = fineModifier.load();
            const bool toggle =
                defaultModifier != 0 && (buttons & defaultModifier) == defaultModifier;
            const bool range = fine != 0 && (buttons & fine) == fine;
            // If the pressed cell wants the modifier for itself, the press goes on as a plain one
            // and reaches the cell through the base handler.
            if ((toggle || range) && modifiedPressReachesCell(*row, where))
                defaultModifier = fine = 0;
            if (defaultModifier != 0 && (buttons & defaultModifier) == defaultModifier) {
                std::lock_guard<PlugBaseMutex> guard(*this);
                bool state = !isRowSelected(index);
                // In mode 4 the last selected row cannot be toggled off, so the press selects it
                // again.
                if (selectionMode == 4 && (countSelectedRows() <= 1 || !getFirstChild()))
                    state = true;
                row->setSelected(state);
                setBit(index, state);
                if (state) {
                    appendToOrder(index);
                    anchorRow = index;
                } else {
                    removeFromOrder(index);
                }
                mouseEventInProgress.testAndClear();
                return kNoMoreEvents;
            }
            if (fine != 0 && (buttons & fine) == fine && !selectionOrder.empty()) {
                std::lock_guard<PlugBaseMutex> guard(*this);
                // The range covers data rows, shown or not (windowed, most are not).
                const std::int32_t last = selectionOrder.back();
                const std::int32_t from = std::max(std::min(last, index), std::int32_t(0));
                const std::int32_t to = std::max(last, index);
                for (nTableRow* r : rows) {
                    const std::int32_t n = r->getRowNumber();
                    if (n >= from && n <= to) r->setSelected(true);
                }
                for (std::int32_t n = from; n <= to; ++n) setBit(n, true);
                // Of the range only the pressed row joins the order, so the next range press
                // starts from it.
                appendToOrder(index);
                anchorRow = index;
                mouseEventInProgress.testAndClear();
                return kNoMoreEvents;
            }
            // An unselected row becomes the only selection at once. For a selected one this waits
            // for the release, so that a multiple selection survives the press itself.
            if (!isRowSelected(index))
                selectRow(index);
            else
                pendingSelectRow = index;
        } else if (selectionMode == 1 || selectionMode == 2) {
            selectRow(index);
        }
    }

    const CMouseEventResult result = nScrollBox::onMouseDown(where, buttons);
    // This result means no release will follow, so the waiting selection is settled now.
    if (result == kNoMoreEvents && pendingSelectRow != -1) {
        selectRow(pendingSelectRow);
        pendingSelectRow = -1;
    }
    mouseEventInProgress.testAndClear();
    return result;
}

CMouseEventResult nTable::openInsertMenu(CPoint& where) {
    if (!insertMenu) {
        // Lowers the flag that pressTable raised before it handed over.
        mouseEventInProgress.testAndClear();
        return kNoMoreEvents;
    }
    // One past the last row, the place under the rows where the marker stands.
    menuRow = rowCount;
    menuOpen.testAndSet();
    prepareInsertMenu();
    const CMouseEventResult result = popupMenuAt(this, insertMenu, where);
    mouseEventInProgress.testAndClear();
    menuOpen.testAndClear();
    menuRow = -1;
    return result;
}

bool nTable::modifiedPressReachesCell(nTableRow& /*row*/, const CPoint& /*where*/) {
    // The table handles modified presses itself unless an override claims them for a cell.
    return false;
}

// Empty by default, so a menu opens with the entries it already has. An override can fill it for
// the row that getMenuRow returns.
void nTable::prepareRowMenu() {}

void nTable::prepareInsertMenu() {}

CMouseEventResult nTable::onMouseUp(CPoint& where, const std::int32_t& buttons) {
    mouseButtonsSnapshot = buttons;
    // layoutRows calls this method itself while the flag is up, so the table's part must not run
    // then and touch the selection or the lock.
    if (layoutInProgress.isSet()) return kMouseEventNotHandled;
    mouseEventInProgress.testAndSet();
    enter();
    leave();
    if (!onBarStrip(where) && pendingSelectRow != -1) {
        // The row pressed while already selected is now reduced to the only selection, unless
        // clearPendingSelection was called in between.
        selectRow(pendingSelectRow);
        pendingSelectRow = -1;
    }
    // Done here because the call below goes straight to the container, past nScrollBox::onMouseUp,
    // which would have ended the drags.
    draggingHorizontalBar = false;
    draggingVerticalBar = false;
    const CMouseEventResult result = CViewContainer::onMouseUp(where, buttons);
    mouseEventInProgress.testAndClear();
    return result;
}

CMouseEventResult nTable::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    lastMousePoint = where;
    mouseButtonsSnapshot = buttons;
    // A bar drag goes on even during a layout, as it only requests a position. Other moves are
    // passed on only with the left button down and a child holding the mouse; the rest end here as
    // handled.
    const bool barDrag = draggingHorizontalBar || draggingVerticalBar;
    if (barDrag || ((buttons & kLButton) && !layoutInProgress.isSet() && getMouseDownView()))
        return nScrollBox::onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

// ---- keys ------------------------------------------------------------------------------------

std::int32_t nTable::onKeyDown(VstKeyCode& keyCode) {
    // A result of -1 leaves the key to others, and 1 means it was used.
    if (!keyNavigation) return -1;
    const bool multiple = selectionMode == 3 || selectionMode == 4;
    // The modifier is compared for equality, so Control together with another modifier does not
    // select all rows.
    if (multiple && (keyCode.character == 'a' || keyCode.character == 'A') &&
        keyCode.modifier == MODIFIER_CONTROL) {
        for (std::int32_t i = 0; i < rowCount; ++i) setRowSelected(i, true);
        return 1;
    }
    // Copied because setRowSelected moves the anchor to each row it selects; the copy is put back
    // after the switch.
    const std::int32_t p = anchorRow;
    const bool extend = multiple && keyCode.modifier == MODIFIER_SHIFT && p >= 0;
    std::int32_t target = -1;
    bool handled = false;
    switch (keyCode.virt) {
        case VKEY_END:
            if (extend)
                for (std::int32_t i = p; i < rowCount; ++i) setRowSelected(i, true);
            else
                selectRow(rowCount - 1);
            // In an empty table this is -1: the key still counts as handled, but nothing is
            // scrolled.
            target = rowCount - 1;
            handled = true;
            break;
        case VKEY_HOME:
            if (extend)
                for (std::int32_t i = p; i >= 0; --i) setRowSelected(i, true);
            else
                selectRow(0);
            target = 0;
            handled = true;
            break;
        case VKEY_UP:
            if (!extend) {
                // A plain arrow starts from the topmost selected row and leaves one row selected.
                // With no selection, or already at row 0, the key is not used.
                const std::int32_t f = firstSelectedRow();
                if (f > 0) {
                    selectRow(f - 1);
                    target = f - 1;
                    handled = true;
                }
            } else if (p > 0 && !isRowSelected(p + 1)) {
                // The block grows upward from the anchor.
                for (std::int32_t i = p; i >= 0; --i)
                    if (!isRowSelected(i)) {
                        // With anchor 5 and rows 4 and 5 selected, the first free row upward is 3,
                        // and just that one is added.
                        setRowSelected(i, true);
                        target = i;
                        handled = true;
                        break;
                    }
            } else {
                // The block lies below the anchor: its bottom row goes.
                const std::int32_t start = p == 0 ? 1 : p + 1;
                if (isRowSelected(start)) {
                    std::int32_t b = start;
                    while (b + 1 < rowCount && isRowSelected(b + 1)) ++b;
                    // With anchor 5 and rows 5 to 8 selected, row 8 goes and 7 becomes the row to
                    // show. The scan stops at the first gap, so a separate block further down is
                    // left alone.
                    setRowSelected(b, false);
                    target = b - 1;
                    handled = true;
                }
            }
            break;
        case VKEY_DOWN:
            if (!extend) {
                const std::int32_t f = firstSelectedRow();
                // With nothing selected, or with the last row as the topmost selected one, the key
                // is not used.
                if (f >= 0 && f < rowCount - 1) {
                    selectRow(f + 1);
                    target = f + 1;
                    handled = true;
                }
            } else if (p < rowCount - 1 && !isRowSelected(p - 1)) {
                // The block grows downward from the anchor.
                for (std::int32_t i = p; i < rowCount; ++i)
                    if (!isRowSelected(i)) {
                        // With anchor 5 and rows 5 and 6 selected, row 7 is added. An anchor at
                        // row 0 also comes here, as row -1 counts as unselected.
                        setRowSelected(i, true);
                        target = i;
                        handled = true;
                        break;
                    }
            } else if (isRowSelected(p - 1)) {
                // The block lies above the anchor: its top row goes.
                std::int32_t t = p - 1;
                while (t - 1 >= 0 && isRowSelected(t - 1)) --t;
                // With anchor 5 and rows 2 to 5 selected, row 2 goes and 3 becomes the row to
                // show.
                setRowSelected(t, false);
                target = t + 1;
                handled = true;
            }
            break;
        default:
            break;
    }
    // Restores the fixed end of the range, so repeated Shift presses keep growing or shrinking
    // from the same row.
    if (extend) anchorRow = p;
    if (handled && target >= 0) {
        bool scroll = false;
        {
            std::lock_guard<PlugBaseMutex> guard(*this);
            nTableRow* shown = nullptr;
            for (nTableRow* r : rows)
                if (r->getRowNumber() == target) shown = r;
            const float H = CView::getViewSize().getHeight();
            // Scrolls only when the target has no object or is cut off at the top or bottom, so
            // moving between fully shown rows does not shift the content.
            scroll = !shown || shown->CView::getViewSize().top < 0.0f ||
                     shown->CView::getViewSize().bottom > H;
        }
        if (scroll) scrollToRow(target);
    }
    return handled ? 1 : -1;
}

bool nTable::advanceNextFocusView(CView* oldFocus, bool reverse) {
    nTableRow* holder = nullptr;
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        // The focus may be on the row itself or on a view inside it, such as a cell.
        for (nTableRow* r : rows)
            if (r == oldFocus || r->containsView(oldFocus)) holder = r;
    }
    // The focus was not in this table, so it is left to the caller and the selection stays
    // untouched.
    if (!holder) return false;
    selectRow(-1);
    bool handled;
    const bool atFirst = !rows.empty() && holder == rows.front();
    const bool atLast = !rows.empty() && holder == rows.back();
    if ((reverse && atFirst) || (!reverse && atLast)) {
        // At either end of the table the row itself moves the focus, and the step counts as
        // handled whatever the row answers.
        holder->advanceNextFocusView(oldFocus, reverse);
        handled = true;
    } else {
        handled = nScrollBox::advanceNextFocusView(oldFocus, reverse);
    }
    CFrame* frame = getFrame();
    // The selection follows the focus: the row that now contains it is selected and, if it is cut
    // off at the top or bottom, scrolled into view.
    if (CView* focus = frame ? frame->getFocusView() : nullptr) {
        nTableRow* shown = nullptr;
        {
            std::lock_guard<PlugBaseMutex> guard(*this);
            for (nTableRow* r : rows)
                if (r->containsView(focus)) shown = r;
        }
        if (shown) {
            selectRow(shown->getRowNumber());
            const CRect& r = shown->CView::getViewSize();
            if (r.top < 0.0f || r.bottom > CView::getViewSize().getHeight())
                scrollToRow(shown->getRowNumber());
        }
    }
    return handled;
}
