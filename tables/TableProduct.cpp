/*
 * Builds the bank names of the insert menu and supplies the neutral description used when an
 * editor has no table state, so that table code can read a product without testing for null.
 */
#include "tables/TableProduct.h"

#include <cstdio>

#include "tables/ParamTableProduct.h"

// Entry 0 takes the RAM prefix, every later entry the card prefix. The number is padded to three
// digits: with a cardBankOffset of 95, entry 1 is bank 96 and reads 096 after its prefix. A text
// longer than 63 characters is cut short.
std::string TableProduct::bankEntryName(std::int32_t entry) const {
    char text[64];
    std::snprintf(text, sizeof text, "%s%.3d", entry == 0 ? ramBankPrefix : cardBankPrefix,
                  static_cast<int>(bankNumberOfEntry(entry)));
    return text;
}

// Tags that name nothing, no rows, no device parameters: the tables of an editor that keeps no
// table state show plain rows and open no product menus.
const TableProduct& unboundTableProduct() {
    // Built on the first call and kept until the program ends, so tables may hold on to the
    // reference.
    static const TableProduct product{
        .lastDeviceParam = -1,
        .partStride = 0,
        .layerStride = 0,
        .partCount = 0,
        .layerCount = 0,
        .drumKeyCount = 0,
        .drumKeyFirstParam = -1,
        .drumKeyStride = 0,
        .drumKeyNoteOffset = 0,
        .drumKitMenuTag = -1,
        .drumKitDragMember = "",
        .drumKitMenuOnFirstColumn = true,
        .perfSlots = 0,
        .soundSlots = 0,
        .perfTableTag = -1,
        .soundTableTag = -1,
        .perfMenuTag = -1,
        .soundMenuTag = -1,
        .perfDragMember = "",
        .soundDragMember = "",
        .maxLayers = 0,
        .perfProgReceiveParam = -1,
        .keyboardChannelParam = -1,
        .stakChannelParam = -1,
        .stakChannelValue = -1,
        .fixedBankTables = {},
        .alertCaption = "",
        .bankRows = 0,
        .bankInsertMenuTag = -1,
        .removeBankMenuTag = -1,
        .selectedBankTag = -1,
        .ramBankNumber = -1,
        .cardBankOffset = 0,
        .ramBankPrefix = "",
        .cardBankPrefix = "",
        .midiEnableRows = 0,
        .midiEnableFirstParam = -1,
        .focusPartParamTag = -1,
        .partEditTableTag = -1,
        .selectedPartTag = -1,
        .selectedLayerTag = -1,
        .paramTable = &unboundParamTableProduct(),
    };
    return product;
}
