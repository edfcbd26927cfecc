#include "tables/MIDIEnableTable.h"

#include "faces/CTagUpdate.h"
#include "tables/TableEditorState.h"
#include "tables/TableProduct.h"
#include "tables/nTableRow.h"

namespace {
constexpr float kSwitchRowPitch = 24.0f;
constexpr float kSwitchRowGap = 2.0f;
constexpr std::int32_t kNoSelection = 0;
}  // namespace

MIDIEnableTable::MIDIEnableTable(const CRect& size, CFrame* frame, std::int32_t /*tag*/,
                                 CControlListener* listener, VGEditor* editor, TrueTypeFont* font)
    : nTable(size, frame, -1, listener, editor, font, tableProductOf(editor).midiEnableRows, false,
             kSwitchRowPitch, kSwitchRowGap, kNoSelection),
      product(tableProductOf(editor)) {
    setContentMargins(8, 2, 8, 2);
    setHorizontalScrolling(false);
}

MIDIEnableTable::~MIDIEnableTable() = default;

CMouseEventResult MIDIEnableTable::onMouseDown(CPoint& where, const std::int32_t& buttons) {
    // The scroll box's answer: itself on a shown bar strip, else its direct child at the point
    // (the table model's getViewAt would answer the table).
    CView* target = nScrollBox::getViewAt(where, false);
    if (auto* row = dynamic_cast<nTableRow*>(target); row && contentListener) {
        CTagUpdate update(product.focusPartParamTag,
                          float(row->getRowNumber() + product.midiEnableFirstParam));
        contentListener->valueChanged(&update);
    }
    return nTable::onMouseDown(where, buttons);
}
