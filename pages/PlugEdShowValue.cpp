// The value display: where a changed value goes once the framework's idle hands it over.
//
// Besides the controls that bear a tag, a value may belong in a cell of the part, part-edit,
// layer, drum-kit or MIDI-enable tables, in an envelope graph or on a keyboard key, and some
// displays follow others (the link columns, the remembered sound submenus, the selected layer,
// the modulation range fields). Each call touches only what its tag names.
//
// "Converted" means through the framework (integer kinds become plain values or step numbers);
// "direct" means every control of the tag gets the value unchanged.

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/ValueCurve.h"
#include "device/InsertFX.h"
#include "device/MIDIMap.h"
#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "kit/gui/CControl.h"
#include "pages/PlugEd.h"
#include "tables/DrumKitTable.h"
#include "tables/MIDIEnableTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/EnvelopeGraph.h"
#include "widgets/Keyboard.h"
#include "widgets/base/iControlWrapper.h"

namespace tobrace {

namespace {

constexpr std::int32_t kPartStride = 50;
constexpr std::int32_t kLayerStride = 112;
constexpr std::int32_t kDrumKeyStride = 6;
constexpr std::int32_t kLastPartParam = kPart1MIDIChan + kPartStride * PlugEd::kParts - 1;
constexpr std::int32_t kLastDrumKeyParam = kDrumKey1Bank + kDrumKeyStride * PlugEd::kDrumKeys - 1;
constexpr std::int32_t kLastLayerParam = kLayer1UseLayer + kLayerStride * PlugEd::kLayers - 1;
constexpr std::int32_t kLastKeyTag = kGUIKey0 + 127;

// Part columns (id - kPart1MIDIChan).
constexpr std::int32_t kPartEnableColumn = kPart1Enable - kPart1MIDIChan;
constexpr std::int32_t kPartBankColumn = kPart1Bank - kPart1MIDIChan;
constexpr std::int32_t kPartProgColumn = kPart1Prog - kPart1MIDIChan;
constexpr std::int32_t kPartFXBusColumn = kPart1FXBus - kPart1MIDIChan;
constexpr std::int32_t kPartFirstReceiveColumn = kPart1ProgRcv - kPart1MIDIChan;
constexpr std::int32_t kPartLastReceiveColumn = kPart1Ctrl4Rcv - kPart1MIDIChan;
constexpr std::int32_t kPartAmpEnvColumn = kPart1AEnvAtk - kPart1MIDIChan;  // 3 columns
constexpr std::int32_t kPartFilterEnvColumn = kPartAmpEnvColumn + 3;        // 3 columns

// The part table's own value columns: channel, volume, pan, FX bus.
constexpr bool isPartTableColumn(std::int32_t c) {
    return c == 0 || c == 3 || c == 4 || c == kPartFXBusColumn;
}

// Part columns shown by menus: pitch table, bend ranges, LFO/noise sync, pressure and glide
// modes, FX bus.
constexpr bool isPartMenuColumn(std::int32_t c) {
    return c == 34 || c == 35 || c == 36 || c == 38 || c == 43 || c == 44 || c == kPartFXBusColumn;
}

// Layer columns whose cells are buttons or menus (their values are shown converted), as layer-1
// ids.
constexpr std::array<std::int32_t, 32> kConvertedLayerIds = {
    1282, 1286, 1296, 1297, 1302, 1303, 1306, 1307, 1310, 1312, 1316, 1318, 1320, 1322, 1324, 1326,
    1328, 1332, 1334, 1335, 1336, 1350, 1351, 1365, 1366, 1380, 1381, 1382, 1387, 1389, 1391, 1392};

constexpr std::array<bool, kLayerStride> convertedLayerColumns() {
    std::array<bool, kLayerStride> columns{};
    for (const std::int32_t id : kConvertedLayerIds)
        columns[static_cast<std::size_t>(id - kLayer1UseLayer)] = true;
    return columns;
}
constexpr auto kConvertedLayerColumns = convertedLayerColumns();

constexpr std::int32_t kLayerEnableColumn = kLayer1Enable - kLayer1UseLayer;
// The time and level parameters of envelope e occupy 9 columns from this + 15·e.
constexpr std::int32_t kLayerEnvColumn = kLayer1Env1AtkTime - kLayer1UseLayer;

// Insert-effect parameter kinds shown by buttons and menus (converted).
constexpr bool isInsertFXChoiceKind(std::int32_t kind) {
    switch (kind) {
        case 14:
        case 18:
        case 19:
        case 20:
        case 21:
        case 23:
        case 24:
        case 27:
        case 28:
        case 29:
        case 33:
            return true;
        default:
            return false;
    }
}

// Performance effect settings set as they are, without an undo refresh.
constexpr bool isPlainEffectSetting(std::int32_t tag) {
    return tag == kFXModSourceMin || tag == kFXModSourceMax ||
           (tag >= kFXInsertOut && tag <= kFXReverbReturn) ||
           (tag >= kFXChorusLFORate && tag <= kFXReverbDef);
}

// System and sound settings set as they are, then the undo buttons.
constexpr bool isDirectSetting(std::int32_t tag) {
    return tag == kSysFineTune || tag == kSysTempo || (tag >= kSysStakChan && tag <= kSysCtrl4) ||
           tag == kSoundReStrikeLim || tag == kSFXModSourceMin || tag == kSFXModSourceMax ||
           (tag >= kSFXChorusMix && tag <= kSFXInsertInputMix);
}

// Device parameters whose controls take the value as it is.
constexpr bool isDirectDeviceParam(std::int32_t tag) {
    return tag == kPerfDumpBank || tag == kPerfDumpProg || tag == kDrumKitDumpBank ||
           tag == kDrumKitDumpProg || tag == kSoundDumpBank || tag == kSoundDumpProg ||
           tag == kKeyboardChan;
}

// The face of the setup page's save-default rows: lit once the file was written.
constexpr std::uint32_t kSavedFace = 0xff162e40u;
constexpr std::uint32_t kUnsavedFace = 0xff141414u;

CColor colourOf(std::uint32_t argb) {
    return CColor(static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                  static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24));
}

// A registered control's parameter text (the wrapped view's for a wrapper), or null.
CTTText* parameterTextOf(CControl* control) {
    if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
        return dynamic_cast<CTTText*>(wrapper->getWrappedControl());
    return dynamic_cast<CTTText*>(control);
}

}  // namespace

// ---- The dispatch -----------------------------------------------------------------------------

void PlugEd::showParameterValue(std::int32_t tag, float value) {
    if (plug) plug->stateModified.store(1);
    if (tag == kSoundNumLayers) {
        const std::int32_t n = std::clamp(
            truncToInt32(rackPlug ? rackPlug->normalizedToPlain(tag, value) : value), 1, kLayers);
        if (selectedLayer() >= n) {
            setSelectedLayer(n - 1);
            VGEditor::setParameter(kGUISelectedLayer, static_cast<float>(n - 1));
        }
        focusLayerChanged.testAndSet();
        showDirect(tag, static_cast<float>(n - 1));
        return;
    }
    if (tag >= kPart1MIDIChan && tag <= kLastPartParam) {
        if (showPartValue(tag, value)) return;
    } else if (tag >= kDrumKey1Bank && tag <= kLastDrumKeyParam) {
        showDrumKeyValue(tag, value);
    } else if (showLinkValue(tag)) {
        // then the common end
    } else if (isPlainEffectSetting(tag)) {
        VGEditor::setParameter(tag, value);
        return;
    } else if (tag >= kIFXAlgo1Param1 && tag < kSIFXAlgo1Param1 + kInsertFXBlockSize) {
        const std::int32_t first = tag < kSIFXAlgo1Param1 ? kIFXAlgo1Param1 : kSIFXAlgo1Param1;
        const std::int32_t row = tag - first;
        const std::int32_t algorithm = insertFXAlgorithmOfRow(row);
        const std::int32_t kind =
            getInsertFXDisplayCode(algorithm, row - insertFXAlgorithmStart(algorithm));
        if (isInsertFXChoiceKind(kind))
            QorEd::showParameterValue(tag, value);
        else
            showDirect(tag, value);
        return;
    } else if (isDirectSetting(tag)) {
        showDirect(tag, value);
        return;
    } else if (showLayerValue(tag, value)) {
        return;
    }
    showOtherValue(tag, value);
}

void PlugEd::showDirect(std::int32_t tag, float value) {
    VGEditor::setParameter(tag, value);
    updateUndoButtons();
}

// ---- Parts and drum keys ----------------------------------------------------------------------

bool PlugEd::showPartValue(std::int32_t tag, float value) {
    const std::int32_t p = (tag - kPart1MIDIChan) / kPartStride;
    const std::int32_t c = (tag - kPart1MIDIChan) % kPartStride;
    const auto plain = [&] { return rackPlug ? rackPlug->normalizedToPlain(tag, value) : value; };

    if (c == kPartEnableColumn) {
        // Enable values 2 and 3 (0.5 and 0.75) are the muted and the soloed part.
        if (partTable) {
            partTable->setCellValue(p, tag, value != 0.0f ? 1.0f : 0.0f);
            partTable->setCellValue(p, kPart1Mute + p, value == 0.5f ? 1.0f : 0.0f);
            partTable->setCellValue(p, kPart1Solo + p, value == 0.75f ? 1.0f : 0.0f);
        }
    } else if (isPartTableColumn(c)) {
        if (partTable) partTable->setCellValue(p, tag, c == kPartFXBusColumn ? plain() : value);
    } else if (c >= kPartFirstReceiveColumn && c <= kPartLastReceiveColumn) {
        if (MIDIEnableTable* table = midiEnableTables[static_cast<std::size_t>(p)])
            table->setCellValue(c - kPartFirstReceiveColumn, tag, value);
    } else if (c >= kPartAmpEnvColumn && c < kPartFilterEnvColumn + 3) {
        const std::size_t graph = c < kPartFilterEnvColumn ? 0 : 1;
        if (EnvelopeGraph* envelope = partEnvGraphs[graph][static_cast<std::size_t>(p)]) {
            envelope->refreshPositions.testAndSet();
            envelope->setDirty(true);
        }
    } else if (c == kPartBankColumn || c == kPartProgColumn) {
        // The part's sound name is looked up again.
        if (partTable) partTable->setCellValue(p, kPart1PatchName + p, 0.0f);
        VGEditor::setParameter(kPart1PatchName + p, 0.0f);
        if (c == kPartBankColumn && soundMenu && soundSubMenusRestored)
            lastSoundSubMenu[static_cast<std::size_t>(p)] =
                soundSubMenuOfBank(*soundMenu, truncToInt32(plain()));
    }

    const bool menuColumn = isPartMenuColumn(c);
    if (kPart1MIDIChan + c == focusPartParam) {
        const float shown = menuColumn ? plain() : value;
        for (TobraceTable* table : {partTable, partEditTable})
            if (table) table->setCellValue(p, tag, shown);
    }

    if (c == kPartEnableColumn) return false;
    if (menuColumn)
        QorEd::showParameterValue(tag, value);
    else
        showDirect(tag, value);
    return true;
}

void PlugEd::showDrumKeyValue(std::int32_t tag, float value) {
    if (!drumKitTable) return;
    const std::int32_t k = (tag - kDrumKey1Bank) / kDrumKeyStride;
    const std::int32_t c = (tag - kDrumKey1Bank) % kDrumKeyStride;
    const float plain = rackPlug ? rackPlug->normalizedToPlain(tag, value) : value;
    drumKitTable->setCellValue(k, tag, c == kDrumKey1FXBus - kDrumKey1Bank ? plain : value);
    if (c == 0 || c == 1) drumKitTable->setCellValue(k, kDrumKey1PatchName + k, 0.0f);
    if (c == 0 && soundDrumKeyMenu && drumKeySubMenusRestored)
        lastSoundDrumKeySubMenu[static_cast<std::size_t>(k)] =
            soundSubMenuOfBank(*soundDrumKeyMenu, truncToInt32(plain));
}

// ---- Link columns -----------------------------------------------------------------------------

bool PlugEd::showLinkValue(std::int32_t tag) {
    if (tag >= kPart1LinkGrp && tag < kPart1LinkGrp + kParts) {
        const std::int32_t p = tag - kPart1LinkGrp;
        if (partTable && rackPlug)
            partTable->setCellValue(p, tag, rackPlug->getPartLinkGroup(p) ? 1.0f : 0.0f);
        return true;
    }
    if (tag >= kPart1ParamLink && tag < kPart1ParamLink + kParts) {
        const std::int32_t e = tag - kPart1ParamLink;
        if (partTable && rackPlug && focusPartParam >= 0)
            partTable->setCellValue(
                e, tag, rackPlug->isParamLinked(focusPartParam + kPartStride * e) ? 1.0f : 0.0f);
        return true;
    }
    if (tag >= kLayer1LinkGrp && tag < kLayer1LinkGrp + kLayers) {
        const std::int32_t l = tag - kLayer1LinkGrp;
        if (layerTable && rackPlug)
            layerTable->setCellValue(l, tag, rackPlug->getLayerLinkGroup(l) ? 1.0f : 0.0f);
        return true;
    }
    if (tag >= kLayer1ParamLink && tag < kLayer1ParamLink + kLayers) {
        const std::int32_t e = tag - kLayer1ParamLink;
        if (layerTable && rackPlug && focusLayerParam >= 0) {
            // The waveform focus shows each layer's waveform link.
            const std::int32_t id = focusLayerParam == kLayer1Waveform
                                        ? kLayer1Waveform + e
                                        : focusLayerParam + kLayerStride * e;
            layerTable->setCellValue(e, tag, rackPlug->isParamLinked(id) ? 1.0f : 0.0f);
        }
        return true;
    }
    return false;
}

// ---- Layers and the tags past the device parameters -------------------------------------------

bool PlugEd::showLayerValue(std::int32_t tag, float value) {
    if (tag >= kLayer1UseLayer && tag <= kLastLayerParam) {
        const std::int32_t l = (tag - kLayer1UseLayer) / kLayerStride;
        const std::int32_t c = (tag - kLayer1UseLayer) % kLayerStride;
        const bool converted = kConvertedLayerColumns[static_cast<std::size_t>(c)];
        if (c == kLayerEnableColumn && layerTable) {
            layerTable->setCellValue(l, tag, value != 0.0f ? 1.0f : 0.0f);
            layerTable->setCellValue(l, kLayer1Mute + l, value == 0.5f ? 1.0f : 0.0f);
            layerTable->setCellValue(l, kLayer1Solo + l, value == 0.75f ? 1.0f : 0.0f);
        }
        const std::int32_t envelopeOffset = c - kLayerEnvColumn;
        if (envelopeOffset >= 0 && envelopeOffset % 15 < 9 && envelopeOffset / 15 < 3) {
            const auto e = static_cast<std::size_t>(envelopeOffset / 15);
            const auto& graphs = layerEnvGraphs[static_cast<std::size_t>(l)];
            if (e < graphs.size() && graphs[e]) {
                graphs[e]->refreshPositions.testAndSet();
                graphs[e]->setDirty(true);
            }
        }
        if (layerTable && kLayer1UseLayer + c == focusLayerParam)
            layerTable->setCellValue(
                l, tag, converted && rackPlug ? rackPlug->normalizedToPlain(tag, value) : value);
        if (converted)
            QorEd::showParameterValue(tag, value);
        else
            showDirect(tag, value);
        return true;
    }
    if (tag >= kLayer1Name && tag <= kLayer16Name) {
        // The selected layer's name display follows.
        if (layerTable) layerTable->setCellValue(tag - kLayer1Name, tag, 0.0f);
        showDirect(kGUISelectedLayer, static_cast<float>(selectedLayer()));
        return true;
    }
    if (tag >= kModWheel && tag <= kCtrl4) {
        const std::int32_t v = std::clamp(truncToInt32(value), 0, 127);
        showDirect(tag, MIDIMap::controllerValue(v));
        return true;
    }
    if (tag >= kGUIKey0 && tag <= kLastKeyTag && keyboard) {
        if (Key* key = keyboard->keyForNote(tag - kGUIKey0); key && key->getTag() == tag) {
            key->setLit(value != 0.0f);
            key->setDirty(true);
        }
    }
    return false;
}

// ---- The common end ---------------------------------------------------------------------------

void PlugEd::showOtherValue(std::int32_t tag, float value) {
    if (tag >= kLayer1Waveform && tag < kLayer1Waveform + kLayers &&
        focusLayerParam == kLayer1Waveform && layerTable)
        layerTable->setCellValue(tag - kLayer1Waveform, tag, value);

    if (tag == kPitchBend) {
        VGEditor::setParameter(tag, pitchBendPosition(truncToInt32(value)));
        return;
    }
    if (tag == kGUISaveDefaultPerf || tag == kGUISaveDefaultSound) {
        CControl* button =
            tag == kGUISaveDefaultPerf ? saveDefaultPerfButton : saveDefaultSoundButton;
        if (auto* row = button ? dynamic_cast<CViewContainer*>(button->getParentView()) : nullptr) {
            row->setTransparency(false);
            row->setBackgroundColor(colourOf(value != 0.0f ? kSavedFace : kUnsavedFace));
        }
        VGEditor::setParameter(tag, value);
        return;
    }
    if (tag == kGUISelectedLayer) {
        // The table reports a selection to the editor, which shows it again: a row that is
        // selected alone already is left, so the two never echo each other.
        const std::int32_t row = selectedLayer();
        if (layerTable && (!layerTable->isRowSelected(row) || layerTable->countSelectedRows() != 1))
            layerTable->selectRow(row);
        QorEd::showParameterValue(tag, value);
    } else if (tag == kSFXInsertFXAlgo) {
        // Page 0 of the sound insert section stands for "no algorithm" (-1).
        VGEditor::setParameter(tag,
                               (rackPlug ? rackPlug->normalizedToPlain(tag, value) : value) + 1.0f);
    } else if (isDirectDeviceParam(tag)) {
        VGEditor::setParameter(tag, value);
    } else {
        QorEd::showParameterValue(tag, value);
    }
    showModRangeFields(tag);
}

void PlugEd::showModRangeFields(std::int32_t tag) {
    struct Side {
        std::int32_t algorithmTag;
        std::int32_t destTag;
        std::int32_t minTag;
        std::int32_t maxTag;
    };
    static constexpr Side kSides[2] = {
        {kFXInsertFXAlgo, kFXModDest, kFXModDestMin, kFXModDestMax},
        {kSFXInsertFXAlgo, kSFXModDest, kSFXModDestMin, kSFXModDestMax},
    };
    if (!rackPlug) return;
    for (const Side& side : kSides) {
        if (tag != side.algorithmTag && tag != side.destTag) continue;
        const std::int32_t algorithm = truncToInt32(rackPlug->getParameterPlain(side.algorithmTag));
        // The sound may have no algorithm (-1): the fields' entry mode stays as it is.
        if (algorithm >= 0) {
            const std::int32_t a = algorithm % kNumInsertFXAlgorithms;
            const std::int32_t dest = truncToInt32(rackPlug->getParameterPlain(side.destTag));
            // A destination past the algorithm's parameters is none: no plain value to type.
            const std::int32_t d = dest >= 0 && dest < getInsertFXParamCount(a)
                                       ? insertFXAlgorithmStart(a) + dest
                                       : -1;
            const bool numeric = d >= 0 && static_cast<std::size_t>(d) < insertFXRowKinds.size() &&
                                 insertFXRowKinds[static_cast<std::size_t>(d)];
            for (const std::int32_t field : {side.minTag, side.maxTag}) {
                for (std::int32_t i = findNextControlIndex(field, -1); i >= 0;
                     i = findNextControlIndex(field, i)) {
                    if (CTTText* text = parameterTextOf(getControl(i)))
                        text->setNumberSplit(numeric);
                }
            }
        }
        for (const std::int32_t field : {side.minTag, side.maxTag})
            QorEd::showParameterValue(field, rackPlug->getParameter(field));
        if (tag == side.algorithmTag)
            QorEd::showParameterValue(side.destTag, rackPlug->getParameter(side.destTag));
    }
}

}  // namespace tobrace
