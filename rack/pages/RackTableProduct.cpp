// The rack's descriptions for the table classes: its tables' tags, counts and drag members, and
// its parameter tables' own per-row cells. Kept apart from the shared table code, so that
// another product's programs do not take them in.

#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "tables/ParamColumns.h"
#include "tables/ParamTableProduct.h"
#include "tables/TableProduct.h"

namespace tobrace {

namespace {

// The shared table cells' columns are this product's columns of the same names.
constexpr ParamRuns kRuns{kPartParams, kLayerParams, kDrumKeyParams};
QV_PART_COLUMNS(QV_CHECK_PARAM_COLUMN)
QV_LAYER_COLUMNS(QV_CHECK_PARAM_COLUMN)
QV_DRUM_KEY_COLUMNS(QV_CHECK_PARAM_COLUMN)

// The rack's own per-row control tags.
std::vector<ParamCellEntry> rackOwnCells() {
    // The last argument of appendRowControlCells is the one setting that differs in kind between
    // the two calls: false for the parts, true for the layers.
    std::vector<ParamCellEntry> cells;
    appendRowControlCells(
        cells, {kPart1Mute, kPart1Solo, kPart1Enable, kPart1LinkGrp, kPart1ParamLink, false});
    appendRowControlCells(
        cells, {kLayer1Mute, kLayer1Solo, kLayer1Enable, kLayer1LinkGrp, kLayer1ParamLink, true});
    // Only the first row's tag is listed for each table. The layers' entry is the waveform
    // control, while parts and drum keys use their patch names.
    for (std::int32_t t : {kPart1PatchName, kLayer1Waveform, kDrumKey1PatchName})
        cells.push_back({.tag = t, .kind = ParamCellKind::NameMenu});
    return cells;
}

}  // namespace

// The description is built on the first call and shared by later ones, so callers may keep the
// reference while the program runs. It is a local static because its cell list is a vector filled
// at run time.
const ParamTableProduct& paramTableProduct() {
    static const ParamTableProduct product{
        .lastDeviceParam = kNumParams - 1,
        .layerWaveformTag = kLayer1Waveform,
        .partParamLinkTag = kPart1ParamLink,
        .layerParamLinkTag = kLayer1ParamLink,
        .soundLayerCountParam = kSoundNumLayers,
        .partEditTableTag = kGUIPartEditTable,
        .partLinkColour = 0x858132u,
        .fitWidth = 128.0f,
        .parts = kPartParams,
        .layers = kLayerParams,
        .drumKeys = kDrumKeyParams,
        .cells = rackOwnCells(),
    };
    return product;
}

// Building this description calls paramTableProduct() and stores the address of its static object.
// That object is therefore finished first and, since statics are destroyed in reverse order,
// outlives this one, so the paramTable pointer stays valid.
const TableProduct& tableProduct() {
    // The initialisers must follow the order in which TableProduct declares its members, as C++
    // requires of designated initialisers. The MIDI switch row count is worked out from the first
    // and last receive ids, the same range that the part section checks its names against.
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
