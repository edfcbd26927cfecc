/*
 * Shows the drum keys as parameter rows and lets a selection of them be dragged to a new place. A
 * row turns a press that moves far enough into a drag and asks the table for the text and image of
 * the selected keys. While the drag is over the table, dragEnter decides whether it is accepted
 * and dragMove marks the target on the rows as drop indicators. onDrop reads those indicators back
 * rather than the pointer, so they are the shared state that carries the target from the last move
 * to the drop.
 */
#include "tables/DrumKitTable.h"

#include <cmath>
#include <mutex>

#include "device/DevicePlug.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "tables/TableDragText.h"
#include "tables/TableEditorState.h"
#include "tables/TableProduct.h"

namespace {

constexpr std::int32_t kMultipleSelection = 3;
// Selections are reported under this tag, which the editor ignores.
constexpr std::int32_t kNoSelectionTag = -1;
constexpr std::int32_t kKeyPasteEntry = 1;
// A press must move further than this (pixels, either axis) before the row drag starts.
constexpr float kDragThreshold = 3.0f;
constexpr std::uint32_t kDragImageColour = 0xff8bafc6u;

// Callers get a reference, so the list is static and outlives the call.
const std::vector<std::int32_t>& binaryDropKinds() {
    static const std::vector<std::int32_t> kinds{kDropBinary};
    return kinds;
}

}  // namespace

// ---- table ------------------------------------------------------------------------------------

DrumKitTable::DrumKitTable(const CRect& size, CFrame* frame, std::int32_t tag,
                           CControlListener* listener, VGEditor* editor, TrueTypeFont* font,
                           std::int32_t /*unused1*/, std::int32_t /*unused2*/, DevicePlug* plug)
    : TobraceTable(size, frame, tag, listener, editor, font, tableProductOf(editor).drumKeyCount,
                   kMultipleSelection, tableProductOf(editor).drumKeyStride, kNoSelectionTag, plug),
      product(tableProductOf(editor)) {
    setVerticalScrolling(true);

    // The order of the entries matters: prepareRowMenu finds "Paste key" by its index, 1. It
    // starts disabled.
    auto* menu = new COptionMenu(CRect(), listener, product.drumKitMenuTag);
    menu->addEntry("Copy key");
    if (CMenuItem* paste = menu->addEntry("Paste key")) paste->setEnabled(false);
    menu->addEntry("Request sound dump");
    menu->setVisible(false);
    setRowMenu(menu);  // the table holds the menu's one reference
}

DrumKitTable::~DrumKitTable() = default;

CMouseEventResult DrumKitTable::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    bool withhold = false;
    {
        // The guard covers only the reading of the columns and is released before the base class
        // handles the press.
        std::lock_guard<PlugBaseMutex> guard(*this);
        withhold = product.drumKitMenuOnFirstColumn && !columns.empty() &&
                   where.x - size.left > columns.front().width;
    }
    if (!withhold) return TobraceTable::onMouseDown(where, buttons);
    // With no row menu set, the base class has none to open, yet still handles the press
    // otherwise. The pointer is put back afterwards so the table keeps its menu. With a first
    // column 60 wide, a press 75 from the left edge takes this path, and one at exactly 60 does
    // not.
    COptionMenu* menu = rowMenu;
    rowMenu = nullptr;
    const CMouseEventResult result = TobraceTable::onMouseDown(where, buttons);
    rowMenu = menu;
    return result;
}

void DrumKitTable::prepareRowMenu() {
    if (!rowMenu || rowMenu->getNbEntries() <= 1) return;
    const TableEditorState* state = TableEditorState::of(getEditor());
    // A negative clipboard value means nothing was copied; 0 already counts as a copied key.
    const bool copied = state && state->drumKeyClipboard() >= 0.0f;
    if (CMenuItem* paste = rowMenu->getEntry(kKeyPasteEntry)) paste->setEnabled(copied);
}

nTableRow* DrumKitTable::createRow(const CRect& rect, std::int32_t /*tag*/, std::int32_t index) {
    return new DrumKitTableRow(rect, getFrame(), contentListener, editor, this, font, rowPitch,
                               rowGap, index);
}

const std::vector<std::int32_t>& DrumKitTable::getAcceptedDropKinds() {
    return binaryDropKinds();
}

void DrumKitTable::writeSelectionToDropSource(CDropSource* source) {
    if (!source || !plug || !getFirstChild()) return;
    std::vector<std::int32_t> keys;
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        // Walking the rows upwards gives the keys in ascending order, whatever order they were
        // selected in.
        for (std::int32_t i = 0; i < rowCount; ++i)
            if (isRowSelected(i)) keys.push_back(i);
    }
    if (keys.empty()) return;
    writeTableDragItem(*source, *plug, product.drumKitDragMember, keys);
}

std::string DrumKitTable::dragImageText() {
    std::vector<std::int32_t> keys;
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        for (std::int32_t i = 0; i < rowCount; ++i)
            if (isRowSelected(i)) keys.push_back(i);
    }
    return drumKeysDragImageText(keys, product.drumKeyNoteOffset);
}

std::int32_t DrumKitTable::dragEnter(CDragContainer* drag) {
    if (!drag) return -1;
    // Reset before the check, so a refused drag leaves -1 behind and dragMove answers 0 for it.
    dragKind = -1;
    if (!plug || !acceptsTableDrag(*drag, *plug, product.drumKitDragMember, product.drumKeyCount))
        return 0;
    dragKind = kDropBinary;
    const CFrame* frame = getFrame();
    return frame && (frame->getCurrentMouseButtons() & kAlt) ? 2 : 1;
}

void DrumKitTable::onDragEnter(CDragContainer* drag, const CPoint& /*where*/) {
    dragResult = dragEnter(drag);
}

std::int32_t DrumKitTable::dragMove(CDragContainer* drag, const CPoint& where) {
    if (!drag) return -1;
    if (dragKind != kDropBinary) return 0;

    // Near the top or bottom edge (half a row), the content scrolls by a step that grows as the
    // pointer nears the edge; a new step only once the last one was applied.
    const float top = size.top;
    const float bottom = size.bottom;
    const float half = rowPitch * 0.5f;
    const float y = where.y;
    const float s = getScrollY();
    bool scrolled = false;
    // The strict comparisons with the edges keep the divisor above zero. With a row pitch of 24,
    // half is 12: 6 pixels from the edge the step is 0.12 / 6 = 0.02 of the scroll range, and 1
    // pixel from it 0.12.
    if (y > top && y < top + half && s > 0.0f && s != lastAutoScrollY) {
        lastAutoScrollY = s;
        setScrollPositionY(s - (half * 0.01f) / (y - top));
        scrolled = true;
    } else if (y > bottom - half && y < bottom && s < 1.0f && s != lastAutoScrollY) {
        lastAutoScrollY = s;
        setScrollPositionY(s + (half * 0.01f) / (bottom - y));
        scrolled = true;
    }
    // Scrolling moves the rows under the pointer, so the indicators are worked out from the
    // pointer's present place instead of the one passed in. This happens before the guard below is
    // taken.
    if (scrolled) {
        if (CFrame* frame = getFrame()) {
            CPoint current;
            frame->getCurrentMouseLocation(current);
            frameToLocal(current);
            return dragMove(drag, current);
        }
    }

    std::lock_guard<PlugBaseMutex> guard(*this);
    // Null when the pointer is over something other than a row, such as empty space; then no row
    // matches it in the loop and only the last row can get an indicator.
    auto* under = dynamic_cast<nTableRow*>(nScrollBox::getViewAt(where, false));
    const float x = where.x - size.left;
    const float ly = where.y - size.top;
    const float barRoom = hasVerticalBar() ? float(getScrollBarWidth()) : 0.0f;
    for (nTableRow* row : rows) {
        if (row->isHidden()) {
            // onDrop looks at hidden rows too, so an old indicator left here could be taken for
            // the target.
            row->setDropIndicator(0);
            continue;
        }
        const std::int32_t number = row->getRowNumber();
        const CRect& area = row->getMouseableArea();
        std::int32_t indicator = 0;
        if (row == under) {
            // Indicator 1 means before the row and 2 after it. For a row from 48 to 70 the middle
            // is 59: a pointer at 55 gives 1, one at 62 gives 2. A pointer beside the row's area
            // also gives 2.
            const float middle = area.bottom - (area.bottom - area.top) * 0.5f;
            indicator =
                (x >= area.left && x <= area.right && ly >= area.top && ly <= middle) ? 1 : 2;
            // The first and last row are tested before their neighbour is asked for, so no row
            // number outside the table is looked up.
            if (row->isSelected()) {
                // No band between rows of the dragged block itself.
                if (indicator == 2 && number != rowCount - 1 && isRowSelected(number + 1))
                    indicator = 0;
                if (indicator == 1 && number != 0 && isRowSelected(number - 1)) indicator = 0;
            }
        } else if (number == rowCount - 1) {
            // The empty space below the last row drops after it.
            const bool across = x >= marginLeft && x <= size.getWidth() - marginRight - barRoom;
            const bool below = ly >= area.bottom && ly <= size.getHeight();
            indicator = across && below ? 2 : 0;
        }
        row->setDropIndicator(indicator);
    }
    return 1;
}

void DrumKitTable::onDragMove(CDragContainer* drag, const CPoint& where) {
    dragResult = dragMove(drag, where);
}

void DrumKitTable::clearDropIndicators() {
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rows) row->setDropIndicator(0);
}

void DrumKitTable::onDragLeave(CDragContainer* /*drag*/, const CPoint& /*where*/) {
    dragKind = -1;
    // Without this, the rows would go on showing a target after the drag has left.
    clearDropIndicators();
}

bool DrumKitTable::onDrop(CDragContainer* drag, const CPoint& /*where*/) {
    if (!drag) return false;
    std::int32_t dropRow = -1;
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        for (nTableRow* row : rows) {
            const std::int32_t indicator = row->getDropIndicator();
            // Turns the mark into an insertion position from 0 to the row count: on row 5,
            // indicator 1 gives 5 and indicator 2 gives 6. The position after the last row is
            // therefore valid.
            if (indicator != 0) dropRow = row->getRowNumber() + (indicator == 2 ? 1 : 0);
        }
    }
    // False only when there is no drag or no marked target. Past this point the drop counts as
    // taken, even if it changes nothing.
    if (dropRow < 0) return false;
    if (dragKind != kDropBinary || !plug) return true;

    const std::int32_t keys = product.drumKeyCount;
    const std::int32_t stride = product.drumKeyStride;
    // Ascending, each key once, only keys of this table: anything else was refused on reading.
    const std::vector<std::int32_t> moved =
        readTableDragRows(*drag, *plug, product.drumKitDragMember, keys);
    if (moved.empty()) return true;
    const TableDropPlan plan = planTableDrop(moved, dropRow, keys);
    // The loop below indexes the order by key, so a plan of another length is not used.
    if (std::int32_t(plan.order.size()) != keys) return true;

    // Every value is read before any is written: the moves overlap.
    struct Change {
        std::int32_t key;
        std::vector<float> values;
    };
    std::vector<Change> changes;
    for (std::int32_t l = 0; l < keys; ++l) {
        // The order names, for each place, the key whose values go there. With 0, 2, 3, 1, key 0
        // is skipped, keys 1 and 2 take the values of 2 and 3, and key 3 takes those of key 1.
        const std::int32_t from = plan.order[std::size_t(l)];
        if (from == l) continue;
        Change change{l, {}};
        for (std::int32_t i = 0; i < stride; ++i)
            change.values.push_back(plug->getParameter(product.drumKeyParam(from, i)));
        changes.push_back(std::move(change));
    }

    if (contentListener && !changes.empty()) {
        // One group around all the writes makes the whole reorder a single undo step, however many
        // keys and parameters it touches.
        plug->beginUndoGroup();
        for (const Change& change : changes)
            for (std::int32_t i = 0; i < stride; ++i)
                plug->setParameterWithEdit(product.drumKeyParam(change.key, i),
                                           change.values[std::size_t(i)], false);
        plug->endUndoGroup();
    }

    // The moved block stays selected at its new place.
    selectRow(plan.firstMoved);
    // The moved keys now lie side by side, even if they were scattered before. With a first place
    // of 3 and a count of 2, row 3 is selected and then row 4 is added.
    for (std::int32_t i = 1; i < plan.movedCount; ++i) setRowSelected(plan.firstMoved + i, true);
    return true;
}

// ---- row --------------------------------------------------------------------------------------

DrumKitTableRow::DrumKitTableRow(const CRect& size, CFrame* frame, CControlListener* listener,
                                 VGEditor* editor, DrumKitTable* table, TrueTypeFont* font,
                                 float rowPitch, float rowGap, std::int32_t rowNumber)
    : TobraceTableRow(size, frame, listener, editor, table, font, rowPitch, rowGap, rowNumber),
      kitTable(table) {}

DrumKitTableRow::~DrumKitTableRow() = default;

CMouseEventResult DrumKitTableRow::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // Stored before the cells see the press, since onMouseMoved measures the drag distance from
    // here.
    pressPoint = where;
    if (isHidden()) return kMouseEventNotHandled;
    const CMouseEventResult result = CGViewContainer::onMouseDown(where, buttons);
    // The row keeps getting this press's moves, which may start a drag.
    if (result == kMouseEventNotImplemented ||
        result == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
        return kMouseEventHandled;
    return result;
}

CMouseEventResult DrumKitTableRow::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    if (!isHidden()) {
        const CMouseEventResult result = CGViewContainer::onMouseMoved(where, buttons);
        if (result != kMouseEventNotHandled) return result;  // a cell used the move
    }
    // Both axes must stay within the threshold for the press to remain a click: 3 across and 2
    // down does nothing yet, 4 across and 0 down starts the drag.
    if (std::fabs(where.x - pressPoint.x) <= kDragThreshold &&
        std::fabs(where.y - pressPoint.y) <= kDragThreshold)
        return kMouseEventHandled;

    CFrame* frame = getFrame();
    if (!frame || !kitTable) return kMouseEventHandled;
    // The cell that took the press gets its release now, before the drag takes over the mouse, and
    // is then forgotten so that it does not stay pressed.
    if (CView* down = getMouseDownView()) {
        down->onMouseUp(where, buttons);
        clearMouseDownView();
    }
    CBitmap* image = getDragImage();
    // The row's corner is in the table's coordinates: the row's own conversion takes it to the
    // frame (the table's through its parent would leave out the table's place).
    CPoint offset(size.left, size.top);
    if (dynamic_cast<CViewContainer*>(getParentView())) localToFrame(offset);
    // The offset is the row's corner negated, then raised by the image height. A corner at (100,
    // 200) with an image 20 high gives (-100, -220).
    offset.x = -offset.x;
    offset.y = -offset.y;
    if (image) offset.y -= image->getHeight();
    frame->setDragView(this);
    CDropSource source;
    // The selection is written before the pending one is cleared, so the drag carries the keys as
    // they are selected at this moment.
    kitTable->writeSelectionToDropSource(&source);
    kitTable->clearPendingSelection();
    frame->doDrag(&source, offset, image);
    // The row owns the image from getDragImage and frees it only after doDrag has returned. It may
    // be null, which delete accepts.
    delete image;
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CBitmap* DrumKitTableRow::getDragImage() {
    if (!kitTable) return nullptr;
    const std::string text = kitTable->dragImageText();
    return createTextBitmap(font, text.c_str(), standardTextSize.load(), kDragImageColour, 0, 0.0f,
                            0.0f);
}

const std::vector<std::int32_t>& DrumKitTableRow::getAcceptedDropKinds() {
    static const std::vector<std::int32_t> kinds{kDropBinary};
    return kinds;
}

// Left empty on purpose: the caller's span stays as it was passed in.
void DrumKitTableRow::selectionFillSpan(float& /*left*/, float& /*right*/) const {}

void DrumKitTableRow::setSelected(bool on) {
    // Calls nTableRow directly, past the immediate base class TobraceTableRow.
    nTableRow::setSelected(on);
}
