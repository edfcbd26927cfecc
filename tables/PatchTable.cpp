/*
 * Shows the slots of one bank, sounds or performances, as rows that can be moved, copied between
 * banks, sent as program changes and given a row menu. The table's tag decides what it shows: the
 * selected bank, or a fixed one. A drag starts in PatchTableRow::onMouseMoved, which has the table
 * write its selected rows. On the target, entering sets dragKind, moving sets the rows' drop
 * indicators, and onDrop reads them to find the place. Records are changed under the bank store's
 * lock, after which the new rows are selected and a refresh is requested.
 */
#include "tables/PatchTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "core/Alerts.h"
#include "device/Banks.h"
#include "device/DevicePlug.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "tables/BankStoreLock.h"
#include "tables/TableDragText.h"
#include "tables/TableEditorState.h"
#include "tables/TableProduct.h"

namespace {

constexpr std::uint32_t kDragImageColour = 0xff8bafc6u;
// A pointer movement up to this many pixels (each direction) after a press is not a drag.
constexpr float kDragThreshold = 3.0f;

const std::vector<std::int32_t>& binaryDropKinds() {
    static const std::vector<std::int32_t> kinds{kDropBinary};
    return kinds;
}

// A device value truncated to an integer and compared by its low byte, as the device does.
std::uint8_t lowByte(double plain) {
    // The fraction is cut before the mask: 257.9 becomes 257 and then 1, and -1 becomes 255.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(plain) & 0xff);
}

// A slot outside the bank's records counts as empty. Callers rely on this: once the answer is
// false, the slot can be used as an index without another check.
bool isEmptySlot(const Bank& bank, bool performance, std::int32_t slot) {
    if (slot < 0) return true;
    const auto index = static_cast<std::size_t>(slot);
    if (performance)
        return index >= bank.performances.size() || bank.performances[index].data.empty();
    return index >= bank.sounds.size() || bank.sounds[index].data.empty();
}

// Byte 7 of a slot's dump holds its program number (performances: within the four banks that
// share one bank select).
template <class Record>
void renumber(Record& record, std::int32_t k, bool performance) {
    // The record's own number changes even for an empty slot; the dump is touched only if it
    // reaches byte 7. A performance of bank 6 moved to slot 5 gets 2 * 32 + 5 = 69 there, a sound
    // simply gets 5.
    record.prog = static_cast<std::uint8_t>(k);
    if (record.data.size() > 7) {
        const std::int32_t value = performance ? (record.bank % 4) * 32 + k : k;
        record.data[7] = static_cast<std::uint8_t>(value & 0xff);
    }
}

// order[k] is the old slot whose record goes to slot k: with order 1, 2, 0 the records A, B, C
// become B, C, A. Records are moved out, so order must name each old slot exactly once; a repeated
// slot would yield an emptied record and a missing one would be lost.
template <class Record>
void reorderRecords(std::vector<Record>& records, const std::vector<std::int32_t>& order,
                    bool performance) {
    std::vector<Record> next;
    next.reserve(records.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        next.push_back(std::move(records[static_cast<std::size_t>(order[k])]));
        renumber(next.back(), static_cast<std::int32_t>(k), performance);
    }
    records = std::move(next);
}

}  // namespace

// ---- PatchTable --------------------------------------------------------------------------------

PatchTable::PatchTable(const CRect& size, CFrame* frame, std::int32_t tag,
                       CControlListener* contentListener, VGEditor* editor, TrueTypeFont* font,
                       std::int32_t maxRowCount, DevicePlug* devicePlug)
    : nTable(size, frame, tag, contentListener, editor, font, maxRowCount, false, 24.0f, 2.0f, 3),
      plug(devicePlug) {
    setContentMargins(8.0f, 2.0f, 8.0f, 2.0f);
    setHorizontalScrolling(false);
    // The lookup goes by tag and editor, which the nTable constructor has already been given.
    const FixedBankTable* fixed = fixedBank();
    const std::int32_t menuTag = fixed                  ? fixed->menuTag
                                 : isPerformanceTable() ? product().perfMenuTag
                                                        : product().soundMenuTag;
    // The table keeps the one reference the menu is made with and gives it back when it goes.
    auto* menu = new COptionMenu(CRect(), contentListener, menuTag);
    // This entry does not last: prepareRowMenu clears the menu before it fills it for the current
    // selection.
    menu->addEntry("Remove");
    menu->setVisible(false);
    setRowMenu(menu);
}

PatchTable::~PatchTable() = default;

const TableProduct& PatchTable::product() const {
    return tableProductOf(editor);
}

// Null for a table that follows the selected bank. The other methods use this answer to tell the
// two sorts of table apart.
const FixedBankTable* PatchTable::fixedBank() const {
    return product().fixedBankTable(getTag());
}

// Tables with any other tag, the bank-bound ones included, are handled as sound tables.
bool PatchTable::isPerformanceTable() const {
    return getTag() == product().perfTableTag;
}

bool PatchTable::acceptsDrags() const {
    return getTag() == product().perfTableTag || getTag() == product().soundTableTag ||
           fixedBank() != nullptr;
}

std::int32_t PatchTable::slotCount() const {
    return isPerformanceTable() ? product().perfSlots : product().soundSlots;
}

// The name the dragged rows are written and looked up under. Reading a drag with this table's own
// name finds a move; a bank-bound table also tries the names of its fellows to find a copy.
const char* PatchTable::dragMember() const {
    if (const FixedBankTable* fixed = fixedBank()) return fixed->dragMember;
    return isPerformanceTable() ? product().perfDragMember : product().soundDragMember;
}

// The bank pointer leads into the list held beside it, so keep the whole SelectedBank while using
// the bank. Callers must test bank: it is not set without an editor state, without a list, or when
// the fixed index lies outside the list.
SelectedBank PatchTable::tableBank() const {
    const TableEditorState* state = TableEditorState::of(editor);
    const FixedBankTable* fixed = fixedBank();
    if (!fixed) return selectedBankOf(state);
    SelectedBank bound;
    if (!state) return bound;
    bound.list = state->bankListSnapshot();
    if (!bound.list || fixed->bankIndex < 0 ||
        static_cast<std::size_t>(fixed->bankIndex) >= bound.list->size())
        return bound;
    bound.index = fixed->bankIndex;
    bound.bank = &(*bound.list)[static_cast<std::size_t>(fixed->bankIndex)];
    return bound;
}

const FixedBankTable* PatchTable::copySource(CDragContainer& drag,
                                             std::vector<std::int32_t>& rows) const {
    // Only bank-bound tables copy from one another. The table's own tag is left out below because
    // its own rows mean a move, which onDrop has tried before.
    if (!plug || !fixedBank()) return nullptr;
    for (const FixedBankTable& other : product().fixedBankTables) {
        if (other.tag == getTag()) continue;
        rows = readTableDragRows(drag, *plug, other.dragMember, slotCount());
        if (!rows.empty()) return &other;
    }
    return nullptr;
}

// Performances: only when the device takes performance program changes. Sounds: when it does
// not (the sound plays on the keyboard channel), or when the keyboard channel is neither the
// STAK channel nor the value standing for it (a sound on the performance's own channel would
// be replaced by the performance change).
bool PatchTable::programChangeAllowed() const {
    // Example for a sound while the device takes performance changes: keyboard channel 3 with STAK
    // channel 3 is refused, keyboard 3 with STAK 5 is allowed unless 3 is the low byte of
    // stakChannelValue.
    if (!plug) return false;
    const TableProduct& p = product();
    const bool receives = plug->getParameter(p.perfProgReceiveParam) != 0.0f;
    if (isPerformanceTable()) return receives;
    if (!receives) return true;
    const std::uint8_t keyboard = lowByte(plug->plainValue(p.keyboardChannelParam));
    const std::uint8_t stak = lowByte(plug->plainValue(p.stakChannelParam));
    return keyboard != lowByte(p.stakChannelValue) && keyboard != stak;
}

// The slot is sent as the program number. False means that nothing was sent: no device, a change
// that is not allowed, or no bank shown.
bool PatchTable::sendProgramChange(std::int32_t slot) {
    if (!plug) return false;
    // A bank-bound table skips programChangeAllowed, and prepareRowMenu enables its menu entry by
    // the same rule.
    if (const FixedBankTable* fixed = fixedBank()) {
        // The bank's own number on the keyboard channel; the model sends nothing above 16 and
        // takes the base channel for 16.
        const auto channel =
            static_cast<std::int32_t>(plug->plainValue(product().keyboardChannelParam));
        plug->sendBankAndProgramChange(fixed->programBank, slot, channel);
        return true;
    }
    if (!programChangeAllowed()) return false;
    // The bank select value is the shown bank's row in the bank list; without a shown bank
    // there is no bank to select (a row of -1 would select bank 127).
    const SelectedBank shown = selectedBankOf(TableEditorState::of(editor));
    if (!shown.bank) return false;
    const std::int32_t bank = shown.index;
    if (isPerformanceTable()) {
        plug->sendBankAndProgramChange(bank, slot, product().stakChannelValue);
    } else {
        const auto keyboard =
            static_cast<std::int32_t>(lowByte(plug->plainValue(product().keyboardChannelParam)));
        plug->sendBankAndProgramChange(bank, slot, keyboard);
    }
    return true;
}

// The index becomes the row number, which the rest of the code uses directly as the slot number in
// the bank.
nTableRow* PatchTable::createRow(const CRect& rect, std::int32_t tag, std::int32_t index) {
    return new PatchTableRow(rect, getFrame(), tag, contentListener, editor, this, font, rowPitch,
                             rowGap, index);
}

void PatchTable::prepareRowMenu() {
    COptionMenu* menu = rowMenu;
    if (!menu) return;
    menu->removeAllEntry();

    // Counting stops at 2, since the menu differs only between none, one and several selected
    // rows.
    std::int32_t selected = 0;
    for (std::int32_t i = 0; i < rowCount && selected < 2; ++i)
        if (isRowSelected(i)) ++selected;

    const TableEditorState* state = TableEditorState::of(editor);
    const SelectedBank shown = tableBank();
    // The old entries are gone by now, so the menu stays empty without a selection or a bank.
    if (selected == 0 || !shown.bank) return;
    const Bank& bank = *shown.bank;
    const bool performance = isPerformanceTable();
    const auto add = [menu](const char* title, bool enabled) {
        if (CMenuItem* item = menu->addEntry(title)) item->setEnabled(enabled);
    };

    if (selected >= 2) {
        // One filled slot among the selected rows is enough to enable sending and erasing.
        bool allEmpty = true;
        for (std::int32_t i = 0; i < rowCount && allEmpty; ++i)
            if (isRowSelected(i) && !isEmptySlot(bank, performance, i)) allEmpty = false;
        add("Request dump", true);
        add("Send dump", !allEmpty);
        add("Erase", !allEmpty);
        return;
    }

    // With one row selected the entries follow menuRow, not the row found by the count above.
    const std::int32_t row = menuRow;
    const bool empty = isEmptySlot(bank, performance, row);
    bool toEditBuffer = !empty;
    if (!performance && !empty) {
        // Sent to the edit buffer, the sound takes the place of the first bank's last sound:
        // the first bank must then stay within the device's layers.
        const Bank& first = shown.list->front();
        // If the first bank holds 30 layers, 2 of them in its last sound, a sound of 5 layers
        // makes 30 - 2 + 5 = 33, too many for a limit of 32. A sound that sits in the first bank
        // itself is counted again, because the copy is added to it.
        std::int64_t layers = 0;
        for (const BankSound& sound : first.sounds) layers += sound.layers;
        if (!first.sounds.empty()) layers -= first.sounds.back().layers;
        layers += bank.sounds[static_cast<std::size_t>(row)].layers;
        toEditBuffer = layers <= product().maxLayers;
    }
    add("Request dump", true);
    add("Send dump", !empty);
    add("Send dump to edit buffer", toEditBuffer);
    add("Send program change (double-click)",
        !empty && (fixedBank() != nullptr || programChangeAllowed()));
    add("Load...", true);
    add("Save...", !empty);
    add("Copy", !empty);
    add("Paste",
        state && (performance ? state->hasPerformanceClipboard() : state->hasSoundClipboard()));
    add("Initialize", true);
    add("Erase", !empty);
    // For a drum kit in the plain sound table this entry takes the place of Edit; bank-bound
    // tables keep Edit for their kits.
    if (!performance && getTag() == product().soundTableTag && !empty &&
        bank.sounds[static_cast<std::size_t>(row)].isDrumKit) {
        add("Set as PerfEditKit", true);
        return;
    }
    add("Edit", !empty);
}

void PatchTable::writeSelectionToDropSource(CDropSource* source) {
    if (!source || !getFirstChild()) return;
    std::vector<std::int32_t> numbers;
    {
        // The lock covers just the walk over the rows; the bank lookup and the writing happen
        // after it is released.
        std::lock_guard<PlugBaseMutex> guard(*this);
        for (nTableRow* row : rows)
            if (row->isSelected()) numbers.push_back(row->getRowNumber());
    }
    const SelectedBank shown = tableBank();
    // applyDrop compares this number with the bank shown at the drop. It is set before the early
    // return, so no number from an earlier drag is left behind.
    dragBankNumber = shown.bank ? shown.bank->number : -1;
    if (numbers.empty() || !plug) return;
    writeTableDragItem(*source, *plug, dragMember(), numbers);
}

const std::vector<std::int32_t>& PatchTable::getAcceptedDropKinds() {
    return binaryDropKinds();
}

// Answers -1 without a drag, 0 if refused, 1 if accepted and 2 if accepted with Alt held. An
// accepted drag also sets dragKind; dragMoveResult and onDrop do nothing to the bank or the
// indicators until it is set.
std::int32_t PatchTable::dragEnterResult(CDragContainer* drag, const CPoint& /*where*/) {
    if (!drag) return -1;
    dragKind = -1;
    if (!plug || !acceptsDrags()) return 0;
    bool accepted = acceptsTableDrag(*drag, *plug, dragMember(), slotCount());
    // A bank-bound table also takes the other bank-bound tables' sounds (a copy).
    if (fixedBank())
        for (const FixedBankTable& other : product().fixedBankTables)
            accepted = accepted || acceptsTableDrag(*drag, *plug, other.dragMember, slotCount());
    if (!accepted) return 0;
    dragKind = kDropBinary;
    const CFrame* frame = getFrame();
    return frame && (frame->getCurrentMouseButtons() & kAlt) ? 2 : 1;
}

void PatchTable::onDragEnter(CDragContainer* drag, const CPoint& where) {
    dragEnterResult(drag, where);
}

std::int32_t PatchTable::dragMoveResult(CDragContainer* drag, const CPoint& where) {
    if (!drag) return -1;
    if (dragKind != kDropBinary) return 0;

    // Near the top or bottom edge the content scrolls, faster the closer the pointer is.
    const CRect& box = CView::getViewSize();
    // The step is a share of the whole scroll range, as scrollY runs from 0 to 1. With a pitch of
    // 24, half is 12: one pixel from the edge gives 0.12, six pixels give 0.02. The tests below
    // exclude the edge itself, which would divide by zero.
    const float half = rowPitch * 0.5f;
    const float y = where.y;
    const float s = scrollY;
    float next = s;
    bool scroll = false;
    // Comparing with lastAutoScrollY holds back a second request while the last one has not yet
    // changed scrollY; several moves between two draws would otherwise repeat the same step.
    if (y > box.top && y < box.top + half && s > 0.0f && s != lastAutoScrollY) {
        next = s - (half * 0.01f) / (y - box.top);
        scroll = true;
    } else if (y > box.bottom - half && y < box.bottom && s < 1.0f && s != lastAutoScrollY) {
        next = s + (half * 0.01f) / (box.bottom - y);
        scroll = true;
    }
    if (scroll) {
        lastAutoScrollY = s;
        setScrollPositionY(next);
        // The request is applied at the next draw; the indicators follow the pointer now. One
        // re-run only: a position applied at once must not make the calls recurse.
        CFrame* frame = getFrame();
        if (frame && !autoScrollRerun) {
            // The pointer is read afresh and brought from frame to local coordinates, the ones
            // that where uses.
            CPoint current;
            frame->getCurrentMouseLocation(current);
            frameToLocal(current);
            autoScrollRerun = true;
            const std::int32_t result = dragMoveResult(drag, current);
            autoScrollRerun = false;
            return result;
        }
    }

    std::lock_guard<PlugBaseMutex> guard(*this);
    auto* under = dynamic_cast<nTableRow*>(nScrollBox::getViewAt(where, false));
    // The rows' mouseable areas are measured from the table's top left corner, so the pointer is
    // brought there too.
    const CPoint local(where.x - box.left, where.y - box.top);
    for (nTableRow* row : rows) {
        const std::int32_t number = row->getRowNumber();
        std::int32_t indicator = 0;
        if (row == under) {
            const CRect& area = row->getMouseableArea();
            // Indicator 1 means before the row and 2 after it. For an area from 24 to 48 the
            // middle is 36: a pointer at 30 gives 1, at 40 gives 2.
            const float middle = area.bottom - (area.bottom - area.top) * 0.5f;
            indicator = (local.x >= area.left && local.x <= area.right && local.y >= area.top &&
                         local.y <= middle)
                            ? 1
                            : 2;
            // No line between two rows of the dragged block.
            if (row->isSelected()) {
                if (indicator == 2 && number < rowCount - 1 && isRowSelected(number + 1))
                    indicator = 0;
                else if (indicator == 1 && number > 0 && isRowSelected(number - 1))
                    indicator = 0;
            }
        } else if (number == rowCount - 1) {
            // The pointer in the empty space below the last row drops behind it.
            const float barWidthShown = hasVerticalBar() ? float(getScrollBarWidth()) : 0.0f;
            const CRect& area = row->getMouseableArea();
            if (local.x >= marginLeft && local.x <= box.getWidth() - marginRight - barWidthShown &&
                local.y >= area.bottom && local.y <= box.getHeight())
                indicator = 2;
        }
        // Set for all rows, also with 0, so that the line left by an earlier move goes away.
        row->setDropIndicator(indicator);
    }
    return 1;
}

void PatchTable::onDragMove(CDragContainer* drag, const CPoint& where) {
    dragMoveResult(drag, where);
}

// Later moves are refused until the next accepted enter, and a drop would find no indicator to
// tell it the row.
void PatchTable::onDragLeave(CDragContainer* /*drag*/, const CPoint& /*where*/) {
    dragKind = -1;
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rows) row->setDropIndicator(0);
}

bool PatchTable::onDrop(CDragContainer* drag, const CPoint& /*where*/) {
    if (!drag) return false;
    // The place to insert before, from 0 to the row count: indicator 1 on row 5 gives 5, indicator
    // 2 gives 6. The drop point itself is ignored, so the rows land where the line was shown.
    std::int32_t dropRow = -1;
    {
        std::lock_guard<PlugBaseMutex> guard(*this);
        for (nTableRow* row : rows)
            if (const std::int32_t indicator = row->getDropIndicator(); indicator != 0)
                dropRow = row->getRowNumber() + (indicator == 2 ? 1 : 0);
    }
    if (dropRow < 0) return false;
    if (dragKind != kDropBinary || !plug) return true;
    // The table's own rows are tried first, as a move. Only if there are none is the drag read as
    // a copy from another bank-bound table.
    const std::vector<std::int32_t> moved =
        readTableDragRows(*drag, *plug, dragMember(), slotCount());
    if (!moved.empty()) return applyDrop(moved, dropRow);
    std::vector<std::int32_t> copied;
    if (const FixedBankTable* source = copySource(*drag, copied))
        return copyFromOtherBank(copied, dropRow, *source);
    return true;
}

bool PatchTable::applyDrop(const std::vector<std::int32_t>& moved, std::int32_t dropRow) {
    TableEditorState* state = TableEditorState::of(editor);
    const SelectedBank shown = tableBank();
    // No bank shown: nothing to move, and nothing refused either.
    if (!shown.bank) return true;
    // The bank list changed under the drag (another editor of the device inserted or removed
    // banks): the rows dragged belong to another bank than the one shown now.
    if (shown.bank->number != dragBankNumber) return false;
    const bool performance = isPerformanceTable();
    const std::int32_t slots = slotCount();
    const std::size_t held =
        performance ? shown.bank->performances.size() : shown.bank->sounds.size();
    // The plan is made for exactly this many slots; with fewer records reorderRecords would read
    // past the end, with more it would lose some.
    if (held != static_cast<std::size_t>(slots)) return false;

    const TableDropPlan plan = planTableDrop(moved, dropRow, slots);
    if (plan.movedCount == 0) return true;
    {
        // A bank transfer may hold the store for many seconds: give up rather than freeze.
        BankStoreLock lock(state->bankStore(), storeWaitLimit);
        if (!lock) return false;
        reorderSlots(*shown.bank, plan.order);
    }
    // selectRow comes first and the rest are added to it, so the moved block is selected in its
    // new place: firstMoved 4 with two rows selects 4 and 5.
    selectRow(plan.firstMoved);
    for (std::int32_t i = 1; i < plan.movedCount; ++i) setRowSelected(plan.firstMoved + i, true);
    state->requestBankRefresh();
    return true;
}

bool PatchTable::copyFromOtherBank(const std::vector<std::int32_t>& copied, std::int32_t dropRow,
                                   const FixedBankTable& source) {
    TableEditorState* state = TableEditorState::of(editor);
    const SelectedBank own = tableBank();
    if (!own.bank) return true;  // no bank list yet: nothing changes
    const auto sourceIndex = static_cast<std::size_t>(source.bankIndex);
    if (source.bankIndex < 0 || sourceIndex >= own.list->size()) return false;
    Bank& target = *own.bank;
    const Bank& from = (*own.list)[sourceIndex];
    const std::int32_t slots = slotCount();
    // Equal slot counts keep the row numbers of the drag valid in the source and the insert
    // position valid in the target.
    if (&target == &from || std::ssize(target.sounds) != slots || std::ssize(from.sounds) != slots)
        return false;
    // A drop behind the last row gives b equal to slots. No empty slot can follow it, so the count
    // below is 0 and any copy is turned down.
    const std::int32_t b = std::clamp(dropRow, std::int32_t(0), slots);
    const auto n = static_cast<std::int32_t>(copied.size());

    // The copies push the slots from b on down; the bank keeps its slot count by dropping empty
    // slots that were at b or after it. Too few there: nothing is copied.
    std::int32_t empties = 0;
    for (std::int32_t p = b; p < slots; ++p)
        if (target.sounds[static_cast<std::size_t>(p)].data.empty()) ++empties;
    if (empties < n) {
        Alerts::instance().add(product().alertCaption, "Error: not enough empty slots in bank.");
        return true;
    }
    {
        BankStoreLock lock(state->bankStore(), storeWaitLimit);
        if (!lock) return false;
        // Example with 8 slots, b 2, two copies and slots 4 and 6 empty: the copies take 2 and 3,
        // old 2 and 3 go to 4 and 5, old 5 goes to 6, and old 7 keeps its place.
        std::vector<BankSound> copies;
        copies.reserve(copied.size());
        for (const std::int32_t slot : copied) copies.push_back(from.sounds[std::size_t(slot)]);
        target.sounds.insert(target.sounds.begin() + b, copies.begin(), copies.end());
        std::int32_t removed = 0;
        // The search starts behind the copies, so an empty slot that was copied is kept. After an
        // erase p stays put, because the next sound has moved into it.
        for (std::size_t p = std::size_t(b + n); p < target.sounds.size() && removed < n;) {
            if (target.sounds[p].data.empty()) {
                target.sounds.erase(target.sounds.begin() + std::ptrdiff_t(p));
                ++removed;
            } else {
                ++p;
            }
        }
        // The copies still carry their old bank's number and the shifted sounds their old slots,
        // so all records are numbered again. Dumps hold the program in byte 7 and the bank in byte
        // 8; empty ones are left alone.
        const auto number = static_cast<std::uint8_t>(target.number & 0xff);
        for (std::size_t p = 0; p < target.sounds.size(); ++p) {
            BankSound& sound = target.sounds[p];
            sound.bank = number;
            sound.prog = static_cast<std::uint8_t>(p);
            if (sound.data.size() > 8) {
                sound.data[7] = static_cast<std::uint8_t>(p);
                sound.data[8] = number;
            }
        }
    }
    selectRow(b);
    for (std::int32_t i = 1; i < n; ++i) setRowSelected(b + i, true);
    state->requestBankRefresh();
    return true;
}

// The caller must hold the bank store's lock, as applyDrop does, because the records are taken
// apart and put back here.
void PatchTable::reorderSlots(Bank& bank, const std::vector<std::int32_t>& order) {
    if (isPerformanceTable())
        reorderRecords(bank.performances, order, true);
    else
        reorderRecords(bank.sounds, order, false);
}

// ---- PatchTableRow -----------------------------------------------------------------------------

PatchTableRow::PatchTableRow(const CRect& size, CFrame* frame, std::int32_t tag,
                             CControlListener* listener, VGEditor* editor, PatchTable* table,
                             TrueTypeFont* font, float pitch, float gap, std::int32_t rowNumber)
    : nTableRow(size, frame, tag, listener, editor, table, font, pitch, gap, rowNumber) {}

PatchTableRow::~PatchTableRow() = default;

// Null if the row's table is not a PatchTable; the callers check for it.
PatchTable* PatchTableRow::patchTable() const {
    return dynamic_cast<PatchTable*>(table);
}

CMouseEventResult PatchTableRow::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // onMouseMoved measures the distance from here. The point is saved before the base class gets
    // it by reference and could change it.
    pressPoint = where;
    CMouseEventResult result =
        isHidden() ? kMouseEventNotHandled : nTableRow::onMouseDown(where, buttons);
    if ((buttons & kLButton) && (buttons & kDoubleClick))
        if (PatchTable* owner = patchTable()) owner->sendProgramChange(getRowNumber());
    // The row keeps getting this press's moves: they may start a drag.
    if (result == kMouseEventNotImplemented ||
        result == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
        result = kMouseEventHandled;
    return result;
}

CMouseEventResult PatchTableRow::onMouseMoved(CPoint& where, const std::int32_t& buttons) {
    // Both directions must stay within the limit: 3 across and 3 down is still a press, 4 across
    // alone starts a drag.
    if (std::fabs(where.x - pressPoint.x) <= kDragThreshold &&
        std::fabs(where.y - pressPoint.y) <= kDragThreshold) {
        if (isHidden()) return kMouseEventHandled;
        const CMouseEventResult result = nTableRow::onMouseMoved(where, buttons);
        return result == kMouseEventNotHandled ? kMouseEventHandled : result;
    }

    // The pressed cell gets its release before the drag begins; it would otherwise still count as
    // held, and the row would go on treating it as pressed.
    if (CView* down = getMouseDownView()) {
        down->onMouseUp(where, buttons);
        clearMouseDownView();
    }
    CBitmap* image = getDragImage();
    // The row's corner in frame coordinates, negated, less the image height: a row at 10, 50 with
    // an image 12 high gives -10, -62.
    CPoint offset(CView::getViewSize().left, CView::getViewSize().top);
    if (getParentView()) localToFrame(offset);
    offset.x = -offset.x;
    offset.y = -offset.y;
    if (image) offset.y -= image->getHeight();

    CFrame* frame = getFrame();
    PatchTable* owner = patchTable();
    if (frame) {
        frame->setDragView(this);
        CDropSource source;
        if (owner) {
            // The selection is written out before clearPendingSelection is called, so the drag
            // carries the rows selected at this moment.
            owner->writeSelectionToDropSource(&source);
            owner->clearPendingSelection();
        }
        frame->doDrag(&source, offset, image);
    }
    // getDragImage hands its reference to the caller, so it is given back once doDrag has
    // returned.
    if (image) image->forget();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// The text names the pressed row's record and takes in the number of selected rows. Without a
// bank, or for a row beyond its records, the image is made from an empty text.
CBitmap* PatchTableRow::getDragImage() {
    PatchTable* owner = patchTable();
    std::string text;
    if (owner) {
        const std::int32_t count = owner->countSelectedRows();
        const SelectedBank shown = owner->tableBank();
        const auto slot = static_cast<std::size_t>(getRowNumber());
        if (shown.bank) {
            if (owner->isPerformanceTable() && slot < shown.bank->performances.size()) {
                const BankPerformance& record = shown.bank->performances[slot];
                text = patchDragImageText(record.prog, record.name, count);
            } else if (!owner->isPerformanceTable() && slot < shown.bank->sounds.size()) {
                const BankSound& record = shown.bank->sounds[slot];
                text = patchDragImageText(record.prog, record.name, count);
            }
        }
    }
    return createTextBitmap(font, text.c_str(), standardTextSize.load(), kDragImageColour, 0, 0.0f,
                            0.0f);
}

// The same single kind that the table accepts.
const std::vector<std::int32_t>& PatchTableRow::getAcceptedDropKinds() {
    static const std::vector<std::int32_t> kinds{kDropBinary};
    return kinds;
}
