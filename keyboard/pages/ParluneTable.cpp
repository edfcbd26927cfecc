/*
 * Narrows the shared table to this product by overriding press handling, row creation and key
 * navigation; both constructors pass their arguments straight on to the Tobrace base classes.
 */
#include "keyboard/pages/ParluneTable.h"

#include "keyboard/ParluneParams.h"

namespace parlune {

ParluneTable::ParluneTable(const CRect& size, CFrame* frame, std::int32_t tag,
                           CControlListener* listener, VGEditor* editor, TrueTypeFont* font,
                           std::int32_t maxRowCount, std::int32_t selectionMode,
                           std::int32_t stride, std::int32_t reportTag, DevicePlug* plug)
    : TobraceTable(size, frame, tag, listener, editor, font, maxRowCount, selectionMode, stride,
                   reportTag, plug) {
    // Names the base version because this class's own override is empty: an unqualified call would
    // change nothing.
    nTable::setKeyNavigation(false);
}

CMouseEventResult ParluneTable::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // The explicit nTable call bypasses any press handling TobraceTable may add.
    return nTable::onMouseDown(where, buttons);
}

bool ParluneTable::modifiedPressReachesCell(nTableRow& /*row*/, const CPoint& where) {
    // The row under the point, then its cell (both searched in the parent's space the press
    // arrives in).
    auto* control = dynamic_cast<CControl*>(CViewContainer::getViewAt(where, true));
    // The cast yields null for no view or a non-control, so such presses return false, as do drum
    // key tags.
    return control && kLayerParams.contains(control->getTag());
}

nTableRow* ParluneTable::createRow(const CRect& rect, std::int32_t /*tag*/, std::int32_t index) {
    return new ParluneTableRow(rect, getFrame(), contentListener, editor, this, font, rowPitch,
                               rowGap, index);
}

// Ignoring the request keeps the constructor's setting when callers go through the virtual method.
void ParluneTable::setKeyNavigation(bool /*on*/) {}

ParluneTableRow::ParluneTableRow(const CRect& size, CFrame* frame, CControlListener* listener,
                                 VGEditor* editor, ParluneTable* table, TrueTypeFont* font,
                                 float rowPitch, float rowGap, std::int32_t rowNumber)
    : TobraceTableRow(size, frame, listener, editor, table, font, rowPitch, rowGap, rowNumber) {}

}  // namespace parlune
