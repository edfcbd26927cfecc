/*
 * Builds and maintains table rows whose cells are live controls on device parameters. The table
 * decides which presses select a row and reports selections to its listener; each row turns the
 * table's columns into controls, with the product description mapping column tag, row number and
 * stride to a parameter id. createCells makes the controls, refreshCells gives them new tags when
 * the row number changes, and both end in refreshFromModel, which updates link marks and label
 * colours. Each row keeps its cells and cellColumns lists parallel, and marks itself as the
 * table's active row while it works on its cells.
 */
#include "tables/TobraceTable.h"

#include <mutex>
#include <string>

#include "device/DevicePlug.h"
#include "editor/EditorGlobals.h"
#include "editor/FileSelectors.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CFrame.h"
#include "tables/ParamTableProduct.h"
#include "tables/TableEditorState.h"
#include "tables/TableProduct.h"
#include "widgets/CNameTTText.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/DynamicMenu.h"
#include "widgets/FlatButton.h"
#include "widgets/LineFader.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nSelector.h"

namespace {

constexpr std::uint32_t kCellTextColour = 0xff8bafc6u;
constexpr std::uint32_t kGreyColour = 0xff808080u;
constexpr std::uint32_t kNameUnitColour = 0x2E6288u;
constexpr std::uint32_t kFaderBackColour = 0xFF090B0Du;
constexpr std::uint32_t kFaderLineColour = 0xFF4CA0DFu;
constexpr std::int32_t kFaderStyle = 9;
constexpr std::int32_t kMenuStyle = 0x8000;
constexpr std::uint32_t kMenuDisabledColour = 0x8B3A0Fu;
constexpr std::uint32_t kMenuGlyphColour = 0x5785A6u;
constexpr const char* kEnableGlyph = "\xC4\x84";  // U+0104
constexpr const char* kLinkGlyph = "\xC4\x83";    // U+0103

}  // namespace

// ---- TobraceTable ----------------------------------------------------------------------------

TobraceTable::TobraceTable(const CRect& size, CFrame* frame, std::int32_t tag,
                           CControlListener* contentListener, VGEditor* editor, TrueTypeFont* font,
                           std::int32_t maxRowCount, std::int32_t selectionMode,
                           std::int32_t stride, std::int32_t selTag, DevicePlug* devicePlug)
    : nTable(size, frame, tag, contentListener, editor, font, maxRowCount, false, 24.0f, 2.0f,
             selectionMode),
      plug(devicePlug),
      paramStride(stride),
      selectionTag(selTag),
      paramProduct(tableProductOf(editor).paramTable) {
    // A description may leave paramTable null; the fallback keeps getParamProduct, which
    // dereferences this pointer, usable.
    if (!paramProduct) paramProduct = &unboundParamTableProduct();
    setContentMargins(8.0f, 2.0f, 8.0f, 2.0f);
    setHorizontalScrolling(false);
    setVerticalScrolling(false);
}

TobraceTable::~TobraceTable() {
    plug = nullptr;
}

CMouseEventResult TobraceTable::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // Only the single-selection modes treat presses differently by column. With columns[1].left at
    // 30, a press at x 29 goes to the model unchanged, while one at 30 or beyond sets skip to the
    // row's number. The value -2 stands for no skip because selectRow already accepts -1 as a row
    // argument.
    if ((selectionMode == 1 || selectionMode == 2) && !onBarStrip(where)) {
        std::int32_t skip = -2;
        {
            // The lock covers just the lookup and is released before the model handles the press.
            // The row pointer stays inside this block; only its number is carried out.
            std::lock_guard<PlugBaseMutex> guard(*this);
            auto* row = dynamic_cast<nTableRow*>(CViewContainer::getViewAt(where, false));
            if (row && columns.size() >= 2 && where.x >= columns[1].left)
                skip = row->getRowNumber();
        }
        if (skip != -2) {
            // The model's press selects the row first; that one selection is left out, so the
            // press reaches the cell with the selection as it was.
            pressSelectSkip = skip;
            const CMouseEventResult result = nTable::onMouseDown(where, buttons);
            // Cleared again in case the press never led to a selectRow call for that row; a
            // leftover mark would swallow a later selection of it.
            pressSelectSkip = -2;
            return result;
        }
    }
    return nTable::onMouseDown(where, buttons);
}

void TobraceTable::reportSelection(std::int32_t row) {
    if (!contentListener) return;
    // The update lives on the stack, so the listener can use the pointer only during the call. The
    // row number travels as its float value.
    CTagUpdate update(selectionTag, float(row));
    contentListener->valueChanged(&update);
}

void TobraceTable::selectRow(std::int32_t row) {
    // The mark is used up by the first matching call, which neither changes the model nor reports.
    // A second selectRow for the same row goes through normally.
    if (pressSelectSkip != -2 && row == pressSelectSkip) {
        pressSelectSkip = -2;
        return;
    }
    nTable::selectRow(row);
    // A row the model ignores (outside -1 .. maxRowCount - 1) is not reported either.
    if (row >= -1 && row < maxRowCount) reportSelection(row);
}

void TobraceTable::setRowSelected(std::int32_t row, bool selectedNow) {
    nTable::setRowSelected(row, selectedNow);
    // In the single-selection modes the model selects through selectRow, which reported it
    // already; a row the model did not select is not reported.
    if (selectionMode == 1 || selectionMode == 2) return;
    if (selectedNow && isRowSelected(row)) reportSelection(row);
}

nTableRow* TobraceTable::createRow(const CRect& rect, std::int32_t, std::int32_t index) {
    return new TobraceTableRow(rect, getFrame(), contentListener, editor, this, font, rowPitch,
                               rowGap, index);
}

void TobraceTable::refreshFromModel() {
    // Held across the whole loop, so no other holder of the table lock can change the row list
    // meanwhile.
    std::lock_guard<PlugBaseMutex> guard(*this);
    for (nTableRow* row : rows)
        if (auto* own = dynamic_cast<TobraceTableRow*>(row)) own->refreshFromModel();
}

// ---- TobraceTableRow -------------------------------------------------------------------------

TobraceTableRow::TobraceTableRow(const CRect& rowSize, CFrame* frame, CControlListener* rowListener,
                                 VGEditor* rowEditor, TobraceTable* owningTable,
                                 TrueTypeFont* rowFont, float pitch, float gap,
                                 std::int32_t rowNumber)
    : nTableRow(rowSize, frame, -1, rowListener, rowEditor, nullptr, rowFont, pitch, gap,
                rowNumber),
      owner(owningTable),
      pressPoint(0, 0) {
    table = owningTable;
    // The owner has to be set by now, since createCells reads columns, stride and product through
    // it. The call runs this class's createCells even for a derived row, as virtual calls in a
    // constructor do not reach further down.
    if (owner && owner->getPlug()) createCells(-1);
}

TobraceTableRow::~TobraceTableRow() {
    owner = nullptr;
}

// Two ranges of ids can be linked: 0 to lastDeviceParam, and one waveform tag per layer. If
// layerWaveformTag were 1000 with 4 layers, 1000 to 1003 would qualify even above lastDeviceParam,
// while 1004 above it would not. Other ids return false without the device model being asked.
bool TobraceTableRow::isTagLinked(std::int32_t t) const {
    if (!owner || !owner->getPlug() || t < 0) return false;
    const ParamTableProduct& p = owner->getParamProduct();
    const bool waveform = t >= p.layerWaveformTag && t < p.layerWaveformTag + p.layers.count;
    if (t > p.lastDeviceParam && !waveform) return false;
    return owner->getPlug()->isParamLinked(t);
}

// The row number serves as the part number, so the range test has to come before getPartLinkGroup;
// rows past the last part never reach the device model.
bool TobraceTableRow::showsPartLink() const {
    if (!owner || !owner->getPlug()) return false;
    const ParamTableProduct& p = owner->getParamProduct();
    const std::int32_t r = getRowNumber();
    return owner->getTag() == p.partEditTableTag && r >= 0 && r < p.parts.count &&
           owner->getPlug()->getPartLinkGroup(r);
}

// The part link colour wins over the selection colour, and that over the column's own. setSelected
// and refreshFromModel follow the same order, so a change to it belongs in all three places.
std::uint32_t TobraceTableRow::labelColour(const nTableColumn& column) const {
    if (showsPartLink()) return owner->getParamProduct().partLinkColour;
    if (owner && owner->getSelectionMode() != 0 && selected) return owner->getSelectedTextColour();
    return column.colour;
}

// Here a is the parameter id already worked out for this row, while the column's tag picks the
// entry that decides the kind of control. The table must have a device model, because it is
// dereferenced at once; createCells tests for it before calling.
CView* TobraceTableRow::makeParameterCell(const nTableColumn& column, std::int32_t a) {
    DevicePlug& plug = *owner->getPlug();
    const ParamTableProduct& product = owner->getParamProduct();
    const std::int32_t stride = owner->getParamStride();
    const std::int32_t r = getRowNumber();
    const float x = column.left;
    const float w = column.width;
    const float P = rowPitch;
    const CRect R(x, 0.0f, x + w, P - rowGap);
    // A negative id means the cell has no parameter: value and default start at 0 and the device
    // model is not asked. The plain value is read only for ids up to lastDeviceParam and is 0 for
    // the rest.
    const float value = a >= 0 ? plug.getParameter(a) : 0.0f;
    const float defaultValue = a >= 0 ? plug.getParameterDefault(a) : 0.0f;
    const bool device = a >= 0 && a <= product.lastDeviceParam;
    const float plain = device ? plug.getParameterPlain(a) : 0.0f;
    const std::int32_t n = column.tag;
    const ParamCellEntry* entry = n == -1 ? nullptr : product.find(n);
    // A column tag of -1, or one the product does not list, becomes a value text. The cases that
    // dereference entry are therefore reached only when one was found.
    const ParamCellKind kind = entry ? entry->kind : ParamCellKind::ValueText;

    switch (kind) {
        case ParamCellKind::Fader:
        case ParamCellKind::BipolarFader: {
            auto* fader = new SLineFader(CRect(x + 8, 5, x + w - 8, P - 5), listener, a, nullptr,
                                         kFaderBackColour, kFaderStyle, false, kFaderLineColour);
            fader->setValue(value);
            fader->setDefaultValue(defaultValue);
            if (kind == ParamCellKind::BipolarFader) fader->setBipolar();
            return fader;
        }
        case ParamCellKind::TwoState: {
            auto* button = new CTextValueButton(CRect(x + 2, 2, x + w - 2, P - 2), listener, a,
                                                entry->offText, entry->onText, font, false, 0, 1,
                                                kCellTextColour, true, false, kCellTextColour);
            // The cast truncates, so a value of 0.6 leaves this button at 0. The Enable case below
            // differs: there, anything above 0 counts as on.
            button->setValue(float(std::int32_t(value)));
            button->setDefaultValue(1.0f);
            return button;
        }
        case ParamCellKind::Enable: {
            auto* button = new CTextValueButton(CRect(x + 2, 2, x + w - 2, P - 2), listener, a,
                                                kEnableGlyph, nullptr, font, false, 0, 1,
                                                kCellTextColour, true, false, kGreyColour);
            button->setValue(value > 0.0f ? 1.0f : 0.0f);
            button->setDefaultValue(1.0f);
            return button;
        }
        case ParamCellKind::MuteSolo: {
            // The button's own tag is per row; its state comes from the row's enable value.
            auto* button = new FlatButton(CRect(x + 4, 4, x + w - 4, P - 4), listener, n + r,
                                          entry->offText, font);
            // Row r reads its own copy of the enable parameter: with enableParam 10, stride 50 and
            // row 2 that is id 110. The button is on only if the value equals enableValue, so two
            // entries can share one parameter and differ in the value they look for.
            const float enable = plug.getParameter(entry->enableParam + r * stride);
            button->setValue(enable == entry->enableValue ? 1.0f : 0.0f);
            button->setDefaultValue(0.0f);
            return button;
        }
        case ParamCellKind::LinkGroup:
        case ParamCellKind::ParamLink: {
            // The tag is the column's tag plus the row, not a. refreshCells later sets it through
            // product.cellTag, so cellTag has to yield the same number for these columns, or the
            // button would change its tag on a refresh.
            auto* button = new CTextValueButton(CRect(x + 2, 2, x + w - 2, P - 2), listener, n + r,
                                                "", kLinkGlyph, font, false, 0, 1, kCellTextColour,
                                                true, true, kCellTextColour);
            button->setDefaultValue(0.0f);
            float on = 0.0f;
            if (kind == ParamCellKind::LinkGroup) {
                if (!entry->layerGroup) {
                    on = r < product.parts.count && plug.getPartLinkGroup(r) ? 1.0f : 0.0f;
                } else {
                    // A layer row can light up only while the sound has that layer. With a plain
                    // layer count of 3, rows 0 to 2 follow their link group and row 3 stays off
                    // whatever its flag says.
                    const float layers = plug.getParameterPlain(product.soundLayerCountParam);
                    on = r < product.layers.count && float(r) < layers && plug.getLayerLinkGroup(r)
                             ? 1.0f
                             : 0.0f;
                }
            } else {
                // The parameter of the column before the last one (the picked parameter).
                const auto& columns = owner->getColumns();
                std::int32_t linkedParam = -1;
                // This relies on the link column being the last one: with four columns it reads
                // columns[2]. With fewer than two columns linkedParam stays -1, which leaves the
                // button off and disabled.
                if (columns.size() >= 2)
                    linkedParam = product.cellTag(columns[columns.size() - 2].tag, r, stride);
                on = linkedParam >= 0 && isTagLinked(linkedParam) ? 1.0f : 0.0f;
                button->setDisabled(linkedParam == -1);
            }
            button->setValue(on);
            return button;
        }
        case ParamCellKind::Menu: {
            auto* menu = new nOptionMenu(R, listener, a, font, column.alignment, kCellTextColour,
                                         standardTextSize.load(), kMenuStyle, editor,
                                         kMenuDisabledColour, kMenuGlyphColour, false);
            addEntriesFromText(menu, entry->offText);
            if (entry->fitFromEditor && w < product.fitWidth) menu->showEditorText();
            // The menu takes the plain value, not the normalised one the faders use: a plain value
            // of 3.0 gives 3.
            menu->setValue(float(std::int32_t(plain)));
            return menu;
        }
        case ParamCellKind::NameMenu: {
            auto* menu = new DynamicMenu(R, listener, a, a, editor, font, 1,
                                         std::int32_t(standardTextSize.load()), kCellTextColour);
            menu->setWheelOff(false);
            return menu;
        }
        case ParamCellKind::ValueText:
        default: {
            auto* text = new CTTText(R, listener, a, editor, font, column.alignment,
                                     std::int32_t(smallTextSize.load()), column.colour, false, 1.0,
                                     0.1, column.secondColour, 0.0f, 0, true);
            text->setValue(value);
            text->setDefaultValue(defaultValue);
            if (column.readOnly) {
                // Gives the disabled state the column's normal colour, so a read-only text looks
                // like its neighbours.
                text->setDisabledColour(column.colour);
                text->setDisabled(true);
            }
            return text;
        }
    }
}

// Replaces all cells of the row. The controls are first collected in cells and cellColumns, then
// added as views, and last brought in line with the link states. The constructor uses it for the
// first build.
void TobraceTableRow::createCells(std::int32_t newTag) {
    tag = newTag;
    dropCells();

    if (owner) {
        const ParamTableProduct& product = owner->getParamProduct();
        const std::int32_t r = getRowNumber();
        const std::int32_t smallSize = std::int32_t(smallTextSize.load());
        // While the controls are being built, code that asks the table for its active row gets
        // this one; the mark goes back to -1 after the loop.
        owner->setActiveRow(r);
        for (const nTableColumn& column : owner->getColumns()) {
            // A skipped column leaves no gap in the lists. With widths 20, 0 and 60 the row has
            // two cells, and cell 1 belongs to the table's column 2.
            if (column.width <= 0.0f) continue;
            const CRect R(column.left, 0.0f, column.left + column.width, rowPitch - rowGap);
            const std::int32_t a = product.cellTag(column.tag, r, owner->getParamStride());
            CView* cell = nullptr;
            switch (column.kind) {
                case kColumnNameText: {
                    auto* text = new CNameTTText(R, listener, a, editor, font, column.alignment,
                                                 smallSize, kCellTextColour, false, 1.0, 0.1,
                                                 kNameUnitColour, 0.0f, 0, true);
                    text->setTextColour(column.colour);
                    if (column.readOnly) {
                        text->setDisabledColour(column.colour);
                        text->setDisabled(true);
                    }
                    cell = text;
                    break;
                }
                case kColumnValueText:
                    // Without a device model the cell stays null and the fallback below makes it
                    // an empty label.
                    cell = owner->getPlug() ? makeParameterCell(column, a) : nullptr;
                    break;
                case kColumnSelector:
                    cell = new nSelector(R, listener, a, editor, nullptr, font, 0, column.alignment,
                                         column.colour);
                    break;
                default:
                    break;
            }
            if (!cell) {
                // Row numbers counted from 1; every other kind an empty label.
                const bool number = column.kind == kColumnRowNumberFrom1;
                const std::string text = number ? std::to_string(r + 1) : std::string();
                cell = new QorTextLabel(R, text.c_str(), font, column.alignment, smallSize,
                                        number ? labelColour(column) : column.colour);
            }
            cells.push_back(cell);
            // Must be pushed in step with cells, since refreshCells and setSelected use one index
            // for both lists.
            cellColumns.push_back(column);
        }
        owner->setActiveRow(-1);
    }
    for (CView* cell : cells) {
        addView(cell);
        cell->setDirty(true);
    }
    refreshFromModel();
}

// Keeps the existing controls and only points them at the current row number. The kind of each
// control stays as built, so a changed column list or product calls for createCells instead.
void TobraceTableRow::refreshCells(std::int32_t newTag) {
    tag = newTag;
    if (owner) {
        const ParamTableProduct& product = owner->getParamProduct();
        const std::int32_t r = getRowNumber();
        // Each cell against the column it was built from: columns of width 0 made no cell, so
        // positions in the table's list would pair later cells with other parameters.
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const nTableColumn& column = cellColumns[i];
            if (auto* label = dynamic_cast<CStaticTextLabel*>(cells[i])) {
                if (column.kind == kColumnRowNumberFrom1) {
                    const std::string text = std::to_string(r + 1);
                    if (auto* qor = dynamic_cast<QorTextLabel*>(label)) qor->setText(text.c_str());
                    label->setColour(labelColour(column));
                    label->setDirty(true);
                }
                continue;
            }
            if (auto* control = dynamic_cast<CControl*>(cells[i]))
                control->setTag(product.cellTag(column.tag, r, owner->getParamStride()));
        }
        // Runs after the loop above so that every control already carries its new tag. Setting a
        // control to the value it holds makes it renew its text; the active row is marked
        // meanwhile, as in createCells.
        owner->setActiveRow(r);
        for (CView* cell : cells)
            if (auto* control = dynamic_cast<CControl*>(cell))
                control->setValue(control->getValue());
        owner->setActiveRow(-1);
    }
    refreshFromModel();
}

void TobraceTableRow::setSelected(bool on) {
    if (owner && owner->getSelectionMode() == 0) return;
    // Stored before the colour test, so a table whose selected text colour is 0 still records the
    // selection and merely leaves the labels as they are.
    selected = on;
    if (!owner || owner->getSelectedTextColour() == 0) return;
    const bool partLink = showsPartLink();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto* label = dynamic_cast<CStaticTextLabel*>(cells[i]);
        if (!label) continue;
        // Deselecting returns to the colour of the column the cell was built from, found by cell
        // index and not by position in the table's column list.
        std::uint32_t c = on ? owner->getSelectedTextColour() : cellColumns[i].colour;
        if (partLink) c = owner->getParamProduct().partLinkColour;
        label->setColour(c);
        label->setDirty(true);
    }
}

// How much is updated depends on what is present. Without a device model only the part-edit label
// colours change; without an editor state the link marks follow too, but the parameter-link
// buttons keep their values.
void TobraceTableRow::refreshFromModel() {
    if (!owner) return;
    const ParamTableProduct& product = owner->getParamProduct();
    DevicePlug* plug = owner->getPlug();
    TableEditorState* state = TableEditorState::of(editor);
    const bool partEdit = owner->getTag() == product.partEditTableTag;
    for (CView* cell : cells) {
        if (partEdit) {
            if (auto* label = dynamic_cast<CStaticTextLabel*>(cell)) {
                const auto& columns = owner->getColumns();
                // On the part edit table each label starts from the first column's colour,
                // whichever column it stands in.
                std::uint32_t c = columns.empty() ? label->getColour() : columns[0].colour;
                if (showsPartLink())
                    c = product.partLinkColour;
                else if (owner->getSelectionMode() != 0 && selected)
                    c = owner->getSelectedTextColour();
                label->setColour(c);
                label->setDirty(true);
            }
        }
        auto* control = dynamic_cast<CControl*>(cell);
        if (!control || !plug) continue;
        const std::int32_t t = control->getTag();
        if (t < 0) continue;
        if (auto* link = dynamic_cast<nCanLink*>(cell)) link->setLinked(isTagLinked(t));
        if (!state) continue;
        // A focused parameter outside the device parameters (none picked: -1) names nothing.
        if (t >= product.partParamLinkTag && t < product.partParamLinkTag + product.parts.count) {
            const std::int32_t f = state->focusedPartParam();
            if (f >= 0 && f <= product.lastDeviceParam) {
                // The focused id belongs to part 1, so each further part adds one stride: with f
                // at 12, a stride of 40 and a tag two above partParamLinkTag, the id is 12 + 2 *
                // 40 = 92. If f is out of range, the button keeps its value.
                const std::int32_t id = f + (t - product.partParamLinkTag) * product.parts.stride;
                control->setValue(isTagLinked(id) ? 1.0f : 0.0f);
            }
        } else if (t >= product.layerParamLinkTag &&
                   t < product.layerParamLinkTag + product.layers.count) {
            const std::int32_t f = state->focusedLayerParam();
            const std::int32_t layer = t - product.layerParamLinkTag;
            // Waveform tags lie one apart, not layers.stride apart, so layer index 2 is
            // layerWaveformTag + 2. The case comes first because the range test after it would
            // turn away a waveform tag above lastDeviceParam.
            if (f == product.layerWaveformTag) {
                control->setValue(isTagLinked(product.layerWaveformTag + layer) ? 1.0f : 0.0f);
            } else if (f >= 0 && f <= product.lastDeviceParam) {
                const std::int32_t id = f + layer * product.layers.stride;
                control->setValue(isTagLinked(id) ? 1.0f : 0.0f);
            }
        }
    }
}

void TobraceTableRow::drawRect(CDrawContext* context, const CRect& update) {
    nTableRow::drawRect(context, update);
}

void TobraceTableRow::selectionFillSpan(float& left, float& right) const {
    // Without columns both references keep what the caller put in them, so they need values before
    // the call. Otherwise a first column at 8 with width 20 gives a span from 8 to 28.
    if (!owner || owner->getColumns().empty()) return;
    const nTableColumn& first = owner->getColumns().front();
    left = first.left;
    right = first.left + first.width;
}
