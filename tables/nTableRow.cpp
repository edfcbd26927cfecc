/*
 * Builds one row of a table from the table's column list and paints the row's own decorations.
 * createCells makes the cells and fills two parallel lists, the cell pointers and copies of their
 * columns, which the later setters walk by index or by tag. The inherited value holds the row
 * number, from which tags and number texts are derived. Calls that set control values name this
 * row to the table as the active one for their duration. Drawing puts selection fill, separator
 * and drop bands down first and the cells on top, and works in row coordinates that are turned
 * into frame coordinates late.
 */
#include "tables/nTableRow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/CGLContext.h"
#include "editor/EditorGlobals.h"
#include "editor/FileSelectors.h"
#include "faces/nControlMouse.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CSlider.h"
#include "tables/nTable.h"
#include "widgets/CNameTTText.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/nKickButton.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nSelector.h"

namespace {

constexpr std::uint32_t kNameTextNumberColour = 0xff8bafc6u;
constexpr std::uint32_t kUnitColour = 0x2E6288u;
constexpr std::uint32_t kGreyDisabledColour = 0xff808080u;
constexpr std::uint32_t kMenuDisabledColour = 0x8B3A0Fu;
constexpr std::uint32_t kMenuArrowColour = 0x5785A6u;
constexpr std::int32_t kMenuStyle = 0x8000;

// The menu cell: an option menu whose colours follow the row's selection.
class TableMenuCell : public nOptionMenu {
public:
    using nOptionMenu::nOptionMenu;
    // Sets the enabled and disabled text colours together, so that setSelected can recolour a menu
    // in one call and one redraw.
    void setColours(std::uint32_t text, std::uint32_t disabled) {
        colour = text;
        disabledColour = disabled;
        setDirty(true);
    }
};

// A 0xAARRGGBB colour as an opaque kit colour.
CColor opaque(std::uint32_t argb) {
    // The top byte is ignored, so colours written without alpha work too: 0x2E6288 becomes (46,
    // 98, 136, 255).
    return CColor(std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb), 255);
}

// Row 0 reads "1" for the kind that counts from 1 and "0" for the other.
std::string rowNumberText(std::int32_t kind, std::int32_t rowNumber) {
    return std::to_string(kind == kColumnRowNumberFrom1 ? rowNumber + 1 : rowNumber);
}

bool isRowNumberKind(std::int32_t kind) {
    return kind == kColumnRowNumberFrom1 || kind == kColumnRowNumberFrom0;
}

}  // namespace

nTableRow::nTableRow(const CRect& size, CFrame* frame, std::int32_t rowTag,
                     CControlListener* rowListener, VGEditor* rowEditor, nTable* owner,
                     TrueTypeFont* rowFont, float pitch, float gap, std::int32_t rowNumber)
    : CGViewContainer(size, frame),
      listener(rowListener),
      editor(rowEditor),
      font(rowFont),
      rowPitch(pitch),
      rowGap(gap),
      table(owner) {
    tag = rowTag;
    // Must be set before createCells runs, which derives per-row tags and row number texts from
    // value.
    value = float(rowNumber);
    viewRect = size;
    setTransparency(true);
    createCells(rowTag);
}

nTableRow::~nTableRow() {
    // The list holds plain pointers, so clearing it deletes no view.
    cells.clear();
    cellColumns.clear();
    table = nullptr;
}

bool nTableRow::isTypeOf(const char* name) const {
    return std::strcmp(name, "nTableRow") == 0 || CGViewContainer::isTypeOf(name);
}

void nTableRow::setViewSize(const CRect& rect, bool invalidate) {
    CGViewContainer::setViewSize(rect, invalidate);
}

void nTableRow::setMouseableArea(const CRect& rect) {
    CGViewContainer::setMouseableArea(rect);
}

// A column tag of -1 stays -1 on each row. Otherwise a per-row column tagged 200 gives 203 on row
// 3, while a shared column gives 200 on all rows.
std::int32_t nTableRow::cellTag(const nTableColumn& column) const {
    if (column.tag == -1) return -1;
    // Computed in float and truncated, as the row number is held as a float.
    return column.tagPerRow ? std::int32_t(float(column.tag) + value) : column.tag;
}

// Pairs with endActiveRow around value changes. The pair does not nest: the end sets -1 and does
// not restore an earlier active row.
void nTableRow::beginActiveRow() {
    if (table) table->setActiveRow(std::int32_t(value));
}

void nTableRow::endActiveRow() {
    if (table) table->setActiveRow(-1);
}

void nTableRow::dropCells() {
    // A cell about to go may hold the keyboard focus (an open entry field) or the mouse: both
    // are let go first.
    if (CFrame* frame = getFrame()) {
        // This test goes through containsView, which searches the cells list, so it has to come
        // before the lists are cleared.
        CView* focus = frame->getFocusView();
        if (focus && containsView(focus)) frame->setFocusView(nullptr);
    }
    clearMouseDownView();
    // The views go first; the lists are emptied right after, so that no pointer to a removed cell
    // stays behind.
    removeAll(true);
    cells.clear();
    cellColumns.clear();
}

// Rebuilds the row from the table's current columns, so it is the call to use when columns change;
// refreshCells keeps the existing cells. Without a table the row ends up with no cells.
void nTableRow::createCells(std::int32_t newTag) {
    tag = newTag;
    dropCells();
    if (!table) return;

    const float smallSize = smallTextSize.load();
    const float defaultSize = standardTextSize.load();
    const bool tableDisabled = table->getDisabled();
    beginActiveRow();
    for (const nTableColumn& column : table->getColumns()) {
        // A column without width gets no cell, so a cell's index is not its column's index in the
        // table. Widths 50, 0 and 30 give two cells, and cells[1] belongs to the third column.
        // That is why cellColumns is kept beside cells.
        if (column.width <= 0.0f) continue;
        // Cells are placed in row coordinates and leave the gap free at the bottom: a pitch of 20
        // and a gap of 1 give cells 19 high.
        const CRect r(column.left, 0.0f, column.left + column.width, rowPitch - rowGap);
        CRect inset = r;
        // The on/off and link buttons use this rectangle, 2 smaller on each side; the other kinds
        // fill the whole cell.
        inset.inset(2.0f, 2.0f);
        const std::int32_t t = cellTag(column);
        CView* cell = nullptr;
        switch (column.kind) {
            case kColumnNameText:
            case kColumnValueText: {
                const bool name = column.kind == kColumnNameText;
                CTTText* text;
                if (name) {
                    text = new CNameTTText(r, listener, t, editor, font, column.alignment,
                                           std::int32_t(smallSize), kNameTextNumberColour, false,
                                           1.0, 0.1, kUnitColour, 0.0f, 0, true);
                    text->setTextColour(column.colour);
                } else {
                    text = new CTTText(r, listener, t, editor, font, column.alignment,
                                       std::int32_t(smallSize), column.colour, false, 1.0, 0.1,
                                       column.secondColour, 0.0f, 0, true);
                }
                // A read-only text is built as disabled, so its disabled colour is the column's
                // own and it doesn't look greyed; an editable one turns grey when the table is
                // disabled.
                text->setDisabledColour(column.readOnly ? column.colour : kGreyDisabledColour);
                text->setDisabled(column.readOnly || tableDisabled);
                cell = text;
                break;
            }
            case kColumnSelector:
                cell = new nSelector(r, listener, t, editor, nullptr, font, 0, column.alignment,
                                     column.colour);
                break;
            case kColumnOnOff:
                cell = new nBypassButton(inset, listener, t, font, std::int32_t(defaultSize),
                                         column.colour, column.secondColour, 0, 0);
                break;
            case kColumnLink:
                cell = new nLinkIconButton(inset, listener, t, font, column.colour,
                                           column.secondColour);
                break;
            case kColumnMenu: {
                auto* menu = new TableMenuCell(r, listener, t, font, column.alignment,
                                               column.colour, defaultSize, kMenuStyle, editor,
                                               kMenuDisabledColour, kMenuArrowColour, false);
                // Only a column with text gets its entries here, and with them the grey disabled
                // colour; a menu without text keeps kMenuDisabledColour from its constructor.
                if (column.text) {
                    addEntriesFromText(menu, column.text);
                    menu->setColours(column.colour, kGreyDisabledColour);
                }
                cell = menu;
                break;
            }
            case kColumnKickButton:
                cell = new nTTKickButton(r, listener, t, font, column.text ? column.text : "",
                                         defaultSize, column.colour, column.colour, 1);
                break;
            case kColumnRowNumberFrom1:
            case kColumnRowNumberFrom0:
            default: {
                // Row numbers, labels, and any kind outside the list: a text label of tag -1.
                const std::string text = isRowNumberKind(column.kind)
                                             ? rowNumberText(column.kind, std::int32_t(value))
                                             : std::string(column.text ? column.text : "");
                auto* label = new QorTextLabel(r, text.c_str(), font, column.alignment,
                                               std::int32_t(smallSize), column.colour);
                cell = label;
                break;
            }
        }
        cells.push_back(cell);
        // Pushed in step with cells: the loops that index both lists rely on equal length and
        // order.
        cellColumns.push_back(column);
    }
    endActiveRow();

    // These three setters walk the cells list, so they can run only once the loop above has filled
    // it.
    setWheelIncrement(table->getWheelIncrement());
    setHideMouse(table->getHideMouse());
    setCellsDisabled(table->getDisabled());

    for (CView* cell : cells) {
        addView(cell);
        cell->setDirty(true);
    }
}

// Brings existing cells up to date after the row's number or the table's disabled state changed.
// It reads the stored column copies, not the table's list, and value must already hold the new row
// number, as tags and number texts are computed from it.
void nTableRow::refreshCells(std::int32_t newTag) {
    tag = newTag;
    if (!table) return;
    const bool tableDisabled = table->getDisabled();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const nTableColumn& column = cellColumns[i];
        // Labels are handled first and skipped: a row number gets a new text, other labels keep
        // theirs, and neither gets a new tag.
        if (auto* label = dynamic_cast<CStaticTextLabel*>(cells[i])) {
            if (isRowNumberKind(column.kind)) {
                const std::string text = rowNumberText(column.kind, std::int32_t(value));
                if (auto* qor = dynamic_cast<QorTextLabel*>(label))
                    qor->setText(text.c_str());
                else
                    label->setLabelText(text.c_str());
            }
            continue;
        }
        if (auto* control = dynamic_cast<CControl*>(cells[i])) control->setTag(cellTag(column));
        if (auto* can = dynamic_cast<nCanDisable*>(cells[i]))
            can->setDisabled(column.readOnly || tableDisabled);
    }
    // A second pass, so that all tags are already renewed when the controls are given their own
    // values again. Whatever a control does in setValue then happens under its new tag, with this
    // row as the active one.
    beginActiveRow();
    for (CView* cell : cells)
        if (auto* control = dynamic_cast<CControl*>(cell)) control->setValue(control->getValue());
    endActiveRow();
}

// Stores the number only. Tags and number texts follow at the next refreshCells or createCells.
// The float holds whole numbers exactly up to 16777216.
void nTableRow::setRowNumber(std::int32_t number) {
    value = float(number);
}

// Does nothing when the table's selection mode is 0. A selected text colour of 0 means that cells
// keep their colours, so only the row's fill shows the selection. Deselecting takes each cell's
// colour from its stored column.
void nTableRow::setSelected(bool on) {
    if (table && table->getSelectionMode() == 0) return;
    if (selected != on) CView::setDirty(true);  // the fill is the row's own drawing
    selected = on;
    if (!table) return;
    const std::uint32_t selectedColour = table->getSelectedTextColour();
    if (selectedColour == 0) return;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::uint32_t c = on ? selectedColour : cellColumns[i].colour;
        const std::uint32_t disabled = on ? selectedColour : kGreyDisabledColour;
        CView* cell = cells[i];
        // The casts are independent tests and not a switch on the column kind, so a cell is
        // recoloured by its class, whichever column kind made it.
        if (auto* text = dynamic_cast<CTTText*>(cell)) {
            text->setTextColour(c);
            text->setDisabledColour(disabled);
        }
        if (auto* label = dynamic_cast<CStaticTextLabel*>(cell)) {
            label->setColour(c);
            label->setDirty(true);
        }
        if (auto* kick = dynamic_cast<nTTKickButton*>(cell)) {
            kick->setColour(c);
            kick->setOffColour(c);
        }
        if (auto* bypass = dynamic_cast<nBypassButton*>(cell)) bypass->setOnColour(c);
        if (auto* menu = dynamic_cast<TableMenuCell*>(cell)) menu->setColours(c, disabled);
    }
}

// drawRect knows two values: 1 draws a band at the row's top edge and 2 one at its bottom edge.
// Any other value draws none.
void nTableRow::setDropIndicator(std::int32_t indicator) {
    if (dropIndicator != indicator) CView::setDirty(true);
    dropIndicator = indicator;
}

// Passes v to the cells that are controls. The row's own value, its row number, is not touched.
void nTableRow::setValue(float v) {
    beginActiveRow();
    for (CView* cell : cells)
        if (auto* control = dynamic_cast<CControl*>(cell)) control->setValue(v);
    endActiveRow();
}

// There is no stop at the first match: every control in the row with this tag receives v. A tag
// that no cell has changes nothing.
void nTableRow::setCellValue(std::int32_t cellTagValue, float v) {
    beginActiveRow();
    for (CView* cell : cells)
        if (auto* control = dynamic_cast<CControl*>(cell))
            if (control->getTag() == cellTagValue) control->setValue(v);
    endActiveRow();
}

void nTableRow::setCellDefaultValue(std::int32_t cellTagValue, float v) {
    for (CView* cell : cells)
        if (auto* control = dynamic_cast<CControl*>(cell))
            if (control->getTag() == cellTagValue) control->setDefaultValue(v);
}

// Reaches QorTextLabel cells only; null text is shown as empty.
void nTableRow::setCellText(std::int32_t cellTagValue, const char* text) {
    for (CView* cell : cells)
        if (auto* label = dynamic_cast<QorTextLabel*>(cell))
            if (label->getTag() == cellTagValue) label->setText(text ? text : "");
}

// The cells serve only as a lookup here. The value goes to the control passed in, once for each
// cell with the tag, so without a match that control is left alone.
void nTableRow::setControlValueForTag(CControl* control, std::int32_t cellTagValue, float v) {
    if (!control) return;
    beginActiveRow();
    for (CView* cell : cells)
        if (auto* c = dynamic_cast<CControl*>(cell))
            if (c->getTag() == cellTagValue) control->setValue(v);
    endActiveRow();
}

void nTableRow::setSeparatorBelow(bool on) {
    if (separatorBelow != on) CView::setDirty(true);
    separatorBelow = on;
}

void nTableRow::invalid() {
    // The separator and the drop bands reach one pixel into the rows above and below; the
    // software frame repaints that much more, so the neighbours draw their share of it again.
    CRect area = size;
    // A row from y 20 to 40 asks for a repaint of 19 to 41.
    area.top -= 1.0f;
    area.bottom += 1.0f;
    invalidRect(area);
}

// Compares against the row's own cells only, and null gives false.
bool nTableRow::containsView(const CView* view) const {
    return view && std::find(cells.begin(), cells.end(), view) != cells.end();
}

void nTableRow::setHideMouse(bool hide) {
    for (CView* cell : cells)
        if (auto* mouse = dynamic_cast<nControlMouse*>(cell)) mouse->setHideMouse(hide);
}

// Sliders get a hundredth of the increment: 1 becomes 0.01 for a slider and stays 1 for other
// controls.
void nTableRow::setWheelIncrement(float increment) {
    for (CView* cell : cells) {
        auto* control = dynamic_cast<CControl*>(cell);
        if (!control) continue;
        control->setWheelInc(dynamic_cast<CSlider*>(cell) ? increment * 0.01f : increment);
    }
}

// A read-only cell stays disabled whatever is passed, so enabling the table frees only the
// editable cells.
void nTableRow::setCellsDisabled(bool disabled) {
    if (!table || table->getColumns().empty()) return;
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (auto* can = dynamic_cast<nCanDisable*>(cells[i]))
            can->setDisabled(cellColumns[i].readOnly || disabled);
}

// Gives the clip rectangle for the decorations in frame coordinates, or an empty rectangle at the
// origin when the row has no table.
void nTableRow::getTableFrameRect(CRect& rect) const {
    rect = CRect(0, 0, 0, 0);
    if (!table) return;
    const CRect& t = table->CView::getViewSize();
    CPoint topLeft(t.left, t.top);
    table->localToFrame(topLeft);
    rect = CRect(topLeft.x, topLeft.y, topLeft.x + t.getWidth(), topLeft.y + t.getHeight());
}

CPoint nTableRow::toFrame(float x, float y) const {
    CPoint p(size.left + x, size.top + y);
    localToFrame(p);
    return p;
}

namespace {

// A row-coordinate point of a row in frame coordinates.
CPoint rowToFrame(const nTableRow& row, float x, float y) {
    // The qualified call reads the rectangle through CView itself, whatever a derived class
    // returns from getViewSize.
    const CRect& size = row.CView::getViewSize();
    CPoint p(size.left + x, size.top + y);
    row.localToFrame(p);
    return p;
}

// The x range of a row's decorations in row coordinates.
void decorationSpan(const nTableRow& row, const nTable& table, float& left, float& right) {
    const CRect& size = row.CView::getViewSize();
    const float tableWidth = table.CView::getViewSize().getWidth();
    const float P = size.left;
    const float M = table.getMarginLeft();
    const float V = table.hasVerticalBar() ? float(table.getScrollBarWidth()) : 0.0f;
    // Starts the margin's width to the left of where the row begins, but never before x 0 of the
    // space the row is placed in, since P + left is at least 0. P = 10 and M = 4 give 6; P = 3 and
    // M = 10 give -3 and not -7.
    left = std::max(P - M, -P);
    // With a table 300 wide, P = M = 4 and a vertical bar of 10, left is 0. A horizontal bar then
    // gives 300 - 10 - 4 = 286, capped at the row's width. Without one and with a right margin of
    // 6, right is 300 - 4 - 6 - 10 = 280.
    if (table.hasHorizontalBar())
        right = std::min(tableWidth + left - V - std::max(0.0f, 2.0f * P - M), size.getWidth());
    else
        right = tableWidth - M - table.getMarginRight() - V;
}

// An opaque fill of a row-coordinate rectangle, clipped to the table; a rectangle clipped away
// collapses instead of turning inside out.
void fillBand(CDrawContext* context, const nTableRow& row, float left, float top, float right,
              float bottom, std::uint32_t argb) {
    // The decorations may reach beyond the row, so they are cut to the table's rectangle here
    // rather than by the context's clip.
    CRect clip;
    row.getTableFrameRect(clip);
    const CPoint a = rowToFrame(row, left, top);
    const CPoint b = rowToFrame(row, right, bottom);
    CRect r(a.x, a.y, b.x, b.y);
    r.left = std::max(r.left, clip.left);
    r.top = std::max(r.top, clip.top);
    r.right = std::min(r.right, clip.right);
    r.bottom = std::min(r.bottom, clip.bottom);
    // With the clip ending at y 100, a band from 95 to 115 becomes 95 to 100. One from 110 to 130
    // would get its bottom above its top and collapses to zero height at 110.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    const CColor colour = opaque(argb);
    oglDrawRect(context, r, 1, colour, colour);
}

// The separator line under a row, when it shows one.
void drawSeparator(CDrawContext* context, const nTableRow& row, const nTable& table) {
    const CRect& size = row.CView::getViewSize();
    // A row whose bottom reaches the end of the area above the horizontal bar draws no line. In a
    // table 200 high with a bar of 12, a bottom of 187 gets a line and one of 188 does not.
    const float hbw = table.hasHorizontalBar() ? float(table.getScrollBarWidth()) : 0.0f;
    if (!row.getSeparatorBelow() || !(size.bottom < table.CView::getViewSize().getHeight() - hbw))
        return;
    float L = 0.0f, Rt = 0.0f;
    decorationSpan(row, table, L, Rt);
    const float h = size.getHeight();
    const CPoint a = rowToFrame(row, L, h);
    const CPoint b = rowToFrame(row, Rt, h);
    const std::uint32_t c = table.getSeparatorColour();
    context->setLineWidth(1.0f);
    // Each 8-bit channel is scaled to 0..1; the colour's own alpha is not used and the line is
    // drawn opaque.
    oglDrawLine(context, a.x, a.y, b.x, b.y, float((c >> 16) & 0xff) / 255.0f,
                float((c >> 8) & 0xff) / 255.0f, float(c & 0xff) / 255.0f, 1.0f, 1.0f);
}

// The shown row of the table whose bottom edge is the row's top edge (rows are stacked by the
// pitch); null when there is none.
const nTableRow* rowOnTop(const nTableRow& row, const nTable& table) {
    const CRect& size = row.CView::getViewSize();
    for (CCView* n = table.getFirstChild(); n; n = n->pNext) {
        const auto* other = dynamic_cast<const nTableRow*>(n->pView);
        if (!other || other == &row || !other->isVisible()) continue;
        const CRect& r = other->CView::getViewSize();
        // Exact float comparison, so a row that is offset even slightly, vertically or sideways,
        // does not count as the one on top.
        if (r.bottom == size.top && r.left == size.left) return other;
    }
    return nullptr;
}

}  // namespace

void nTableRow::drawRect(CDrawContext* context, const CRect& update) {
    if (context && table) {
        // The decorations reach one pixel past the row's own rectangle; on the software path
        // they may paint anywhere in the area being redrawn (the parent's clip), as OpenGL
        // paints them anywhere.
        const CRect rowClip = context->getClipRect();
        // Any context that is not a CGLContext takes the software path, the only one where the
        // clip is changed and the neighbour's pixels are repainted.
        const bool software = dynamic_cast<CGLContext*>(context) == nullptr;
        if (software) context->setClipRect(update);
        float L = 0.0f, Rt = 0.0f;
        decorationSpan(*this, *table, L, Rt);
        const std::uint32_t bandColour = table->getSelectedTextColour();

        if (software) {
            // The row on top draws its separator and its bottom drop band across this row's
            // first pixel line. The software frame repaints only what changed, and a cell of
            // this row repainted alone would leave a gap in them: this row paints that line
            // again first, as the row on top painted it before this row drew.
            if (const nTableRow* top = rowOnTop(*this, *table)) {
                // The separator comes before the band, in the order the row on top uses itself.
                // With a pitch of 20 its band covers 19 to 21 in its own coordinates; the part
                // from 20 to 21 is this row's 0 to 1.
                drawSeparator(context, *top, *table);
                if (top->getDropIndicator() == 2)
                    fillBand(context, *this, L, 0.0f, Rt, 1.0f, bandColour);
            }
        }

        const std::uint32_t selectionColour = table->getSelectionColour();
        // A selection colour of 0 turns the fill off, though the row still counts as selected.
        if (selected && selectionColour != 0) {
            float top = 0.5f;
            if (getRowNumber() != 0) {
                // Under a row that shows its bottom drop band, the fill leaves the band alone.
                CView* previous = nullptr;
                // Finds the child just before this one in the table's child list. It goes by list
                // order, not by position as rowOnTop does, and a previous child that is not a row
                // leaves the fill at 0.5.
                for (CCView* n = table->getFirstChild(); n; n = n->pNext) {
                    if (n->pView == this) break;
                    previous = n->pView;
                }
                auto* above = dynamic_cast<nTableRow*>(previous);
                if (above && above->getDropIndicator() == 2) top = 1.0f;
            }
            float fillLeft = L;
            float fillRight = Rt;
            // The fill starts from the common span and may be given other ends here; the separator
            // and drop bands keep L and Rt.
            selectionFillSpan(fillLeft, fillRight);
            // Reaches down to the full pitch, so it also covers the gap the cells leave free below
            // them.
            fillBand(context, *this, fillLeft, top, fillRight, rowPitch, selectionColour);
        }

        // Drawn after the fill, which would otherwise cover the line where they meet.
        drawSeparator(context, *this, *table);

        // The band is 2 high and centred on the edge between two rows, half of it in the
        // neighbour.
        if (dropIndicator == 2)
            fillBand(context, *this, L, rowPitch - 1.0f, Rt, rowPitch + 1.0f, bandColour);
        else if (dropIndicator == 1) {
            // The first row has no row above to share the band with, so it lies wholly inside,
            // from 0 to 2 instead of -1 to 1.
            if (getRowNumber() == 0)
                fillBand(context, *this, L, 0.0f, Rt, 2.0f, bandColour);
            else
                fillBand(context, *this, L, -1.0f, Rt, 1.0f, bandColour);
        }
        // The row's own clip has to be back before the cells are drawn below, as the wider one was
        // meant for the decorations alone.
        if (software) context->setClipRect(rowClip);
    }
    if (!isHidden()) CGViewContainer::drawRect(context, update);
}
