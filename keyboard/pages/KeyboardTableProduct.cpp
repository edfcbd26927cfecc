#include "keyboard/pages/KeyboardTableProduct.h"

#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParluneParams.h"

namespace parlune {

// The keyboard has no parts, performances, bank table or MIDI-enable table: those members name
// nothing (-1, 0 rows). Its two sound tables, flash and RAM, are sound tables of 128 slots.
const TableProduct& tableProduct() {
    static const TableProduct product{
        .lastDeviceParam = kNumParams - 1,
        .partStride = 0,
        .layerStride = kLayerParams.stride,
        .partCount = 0,
        .layerCount = kNumLayers,

        .drumKeyCount = kNumDrumKeys,
        .drumKeyFirstParam = kDrumKey1Bank,
        .drumKeyStride = kDrumKeyParams.stride,
        .drumKeyNoteOffset = 47,
        .drumKitMenuTag = kDrumKitTableRightClickMenu,
        .drumKitDragMember = "drumKitTable",

        .perfSlots = 0,
        .soundSlots = 128,
        .perfTableTag = -1,
        .soundTableTag = kGUIRAMSoundTable,
        .perfMenuTag = -1,
        .soundMenuTag = kRAMSoundTableMenu,
        .perfDragMember = "",
        .soundDragMember = "ramsoundtable",
        .maxLayers = 361,
        .perfProgReceiveParam = -1,
        .keyboardChannelParam = kKeyboardChan,
        .stakChannelParam = kSysBaseChan,
        .stakChannelValue = 16,

        .bankRows = 0,
        .bankInsertMenuTag = -1,
        .removeBankMenuTag = -1,
        .selectedBankTag = -1,
        .ramBankNumber = 2,
        .cardBankOffset = 0,
        .ramBankPrefix = "RAM",
        .cardBankPrefix = "",

        .midiEnableRows = 0,
        .midiEnableFirstParam = -1,
        .focusPartParamTag = -1,

        .partEditTableTag = -1,
        .selectedPartTag = -1,
        .selectedLayerTag = kGUISelectedLayer,
    };
    return product;
}

}  // namespace parlune
