#include "tables/TableProduct.h"

#include <cstdio>

#include "device/RackParamIds.h"
#include "device/RackParams.h"
#include "tables/ParamTableProduct.h"

std::string TableProduct::bankEntryName(std::int32_t entry) const {
    char text[64];
    std::snprintf(text, sizeof text, "%s%.3d", entry == 0 ? ramBankPrefix : cardBankPrefix,
                  static_cast<int>(bankNumberOfEntry(entry)));
    return text;
}

namespace tobrace {

const TableProduct& tableProduct() {
    static const TableProduct product{
        .lastDeviceParam = kNumParams - 1,
        .partStride = kPartParams.stride,
        .layerStride = kLayerParams.stride,
        .partCount = kNumParts,
        .layerCount = kNumLayers,

        .drumKeyCount = kNumDrumKeys,
        .drumKeyFirstParam = kDrumKey1Bank,
        .drumKeyStride = kDrumKeyParams.stride,
        .drumKeyNoteOffset = 47,
        .drumKitMenuTag = kDrumKitTableRightClickMenu,
        .drumKitDragMember = "drumKitTable",
        .drumKitMenuOnFirstColumn = true,

        .perfSlots = 32,
        .soundSlots = 128,
        .perfTableTag = kGUIPerfTable,
        .soundTableTag = kGUISoundTable,
        .perfMenuTag = kPerfTableMenu,
        .soundMenuTag = kSoundTableMenu,
        .perfDragMember = "perftable",
        .soundDragMember = "soundtable",
        .maxLayers = 361,
        .perfProgReceiveParam = kSysPerfProgRcv,
        .keyboardChannelParam = kKeyboardChan,
        .stakChannelParam = kSysStakChan,
        .stakChannelValue = 16,
        .fixedBankTables = {},
        .alertCaption = "Tobrace",

        .bankRows = 33,
        .bankInsertMenuTag = kBankTableInsertMenu,
        .removeBankMenuTag = kRemoveBank,
        .selectedBankTag = kSelectedBank,
        .ramBankNumber = 1,
        .cardBankOffset = 95,
        .ramBankPrefix = "RAM",
        .cardBankPrefix = "CRD",

        .midiEnableRows = kPart1Ctrl4Rcv - kPart1ProgRcv + 1,
        .midiEnableFirstParam = kPart1ProgRcv,
        .focusPartParamTag = kFocusPartParam,

        .partEditTableTag = kGUIPartEditTable,
        .selectedPartTag = kGUISelectedPart,
        .selectedLayerTag = kGUISelectedLayer,
        .paramTable = &paramTableProduct(),
    };
    return product;
}

}  // namespace tobrace
