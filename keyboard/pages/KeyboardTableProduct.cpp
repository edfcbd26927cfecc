#include "keyboard/pages/KeyboardTableProduct.h"

#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParluneParams.h"
#include "tables/ParamColumns.h"

namespace parlune {

namespace {

// The shared table cells' columns are this product's columns of the same names.
constexpr ParamRuns kRuns{{0, 0, 0}, kLayerParams, kDrumKeyParams};
QV_LAYER_COLUMNS(QV_CHECK_PARAM_COLUMN)
QV_DRUM_KEY_COLUMNS(QV_CHECK_PARAM_COLUMN)

// The flash bank is entry 0 of the device's bank list, the RAM bank entry 1; a program change
// selects them as banks 1 and 2.
constexpr FixedBankTable kSoundTables[] = {
    {kGUIFLSSoundTable, 0, kFLSSoundTableMenu, "flssoundtable", 1},
    {kGUIRAMSoundTable, 1, kRAMSoundTableMenu, "ramsoundtable", 2},
};

std::vector<ParamCellEntry> ownCells() {
    std::vector<ParamCellEntry> cells;
    appendRowControlCells(
        cells, {kLayer1Mute, kLayer1Solo, kLayer1Enable, kLayer1LinkGrp, kLayer1ParamLink, true});
    for (std::int32_t t : {kLayer1Waveform, kDrumKey1PatchName})
        cells.push_back({.tag = t, .kind = ParamCellKind::NameMenu});
    return cells;
}

}  // namespace

const ParamTableProduct& paramTableProduct() {
    static const ParamTableProduct product{
        .lastDeviceParam = kNumParams - 1,
        .layerWaveformTag = kLayer1Waveform,
        .partParamLinkTag = -1,
        .layerParamLinkTag = kLayer1ParamLink,
        .soundLayerCountParam = kSoundNumLayers,
        .partEditTableTag = -1,
        .partLinkColour = 0x858132u,
        .fitWidth = 128.0f,
        .parts = {-1, 0, 0},
        .layers = kLayerParams,
        .drumKeys = kDrumKeyParams,
        .cells = ownCells(),
    };
    return product;
}

// The keyboard has no parts, performances, bank table or MIDI-enable table: those members name
// nothing (-1, 0 rows). Its two sound tables, flash and RAM, are bound to their banks.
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
        .drumKitMenuOnFirstColumn = false,

        .perfSlots = 0,
        .soundSlots = 128,
        .perfTableTag = -1,
        .soundTableTag = -1,
        .perfMenuTag = -1,
        .soundMenuTag = -1,
        .perfDragMember = "",
        .soundDragMember = "",
        .maxLayers = 361,
        .perfProgReceiveParam = -1,
        .keyboardChannelParam = kKeyboardChan,
        .stakChannelParam = kSysBaseChan,
        .stakChannelValue = 16,
        .fixedBankTables = kSoundTables,
        .alertCaption = "Parlune",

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
        .paramTable = &paramTableProduct(),
    };
    return product;
}

}  // namespace parlune
